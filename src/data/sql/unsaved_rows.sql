/*
  F2 marks as saved ("P") the movements and job cards that are not saved
  yet: those of one account (the ledger, the job cards) or of all (quick
  entry). These indexes find those few rows without reading the saved ones,
  a whole account's years of them; the statements are written as ranges on
  either side of 'P' (CompanySchema.cpp, markSavedSql), since no index can
  serve IS DISTINCT FROM.

  Each index is made only when missing, so the step may meet a database
  that has some of them already.
*/

SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_CARI_HAREKET_KART_EDIT')) THEN
    EXECUTE STATEMENT 'CREATE INDEX IX_CARI_HAREKET_KART_EDIT ON CARI_HAREKET (CARI_KART_ID, EDIT_RECORD)';
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_CARI_HAREKET_EDIT')) THEN
    EXECUTE STATEMENT 'CREATE INDEX IX_CARI_HAREKET_EDIT ON CARI_HAREKET (EDIT_RECORD)';
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_IS_KARTI_KART_EDIT')) THEN
    EXECUTE STATEMENT 'CREATE INDEX IX_IS_KARTI_KART_EDIT ON IS_KARTI (CARI_KART_ID, EDIT_RECORD)';
END^
SET TERM ; ^
