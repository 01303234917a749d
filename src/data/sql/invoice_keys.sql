/*
  Keys of the invoices that hold whatever two workstations do at once: an
  invoice number is carried by one invoice only, and a line belongs to an
  invoice that exists (deleting the invoice takes its lines along).

  Run after company.sql for a new company, and by the upgrade of an older
  one after repair_invoices.sql has made the numbers unique and given every
  orphan line an invoice. Each key is made only when missing, so the step
  may meet a database that has it.
*/

SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_SATIS_FATURASI_UST_NO')) THEN
    EXECUTE STATEMENT 'CREATE UNIQUE INDEX IX_SATIS_FATURASI_UST_NO ON SATIS_FATURASI_UST
      COMPUTED BY (NULLIF(TRIM(EVRAK_NO), ''''))';
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS
                  WHERE RDB$CONSTRAINT_NAME = 'FK_SATIS_FATURASI_ALT_UST')) THEN
    EXECUTE STATEMENT 'ALTER TABLE SATIS_FATURASI_ALT ADD CONSTRAINT FK_SATIS_FATURASI_ALT_UST
      FOREIGN KEY (FATURA_ID) REFERENCES SATIS_FATURASI_UST (ID) ON DELETE CASCADE';
END^
SET TERM ; ^
