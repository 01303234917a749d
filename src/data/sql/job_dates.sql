/*
  The job report asks for the job cards of a date range across all accounts
  (a month out of years of them); this index finds them without reading the
  rest. Made only when missing, so the step may meet a database that has it.
*/

SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_IS_KARTI_TARIH')) THEN
    EXECUTE STATEMENT 'CREATE INDEX IX_IS_KARTI_TARIH ON IS_KARTI (TARIH)';
END^
SET TERM ; ^
