/*
  Before the keys of invoice_keys.sql can be added to a company built by an
  older version, what the races of that version left behind is mended so
  that nothing is lost and everything can be found again: lines whose
  invoice was deleted on another workstation get that invoice back, as an
  empty header numbered "SAHİPSİZ-<id>"; a number carried by several
  invoices stays with the first one saved, the others get "-2", "-3", ...
  after it. Running it twice changes nothing.
*/

SET TERM ^ ;
EXECUTE BLOCK
AS
DECLARE VARIABLE FATURA INTEGER;
DECLARE VARIABLE NUMARA VARCHAR(30);
DECLARE VARIABLE SIRA INTEGER;
DECLARE VARIABLE YENI VARCHAR(30);
BEGIN
  FOR SELECT DISTINCT A.FATURA_ID FROM SATIS_FATURASI_ALT A
        WHERE A.FATURA_ID IS NOT NULL
          AND NOT EXISTS (SELECT 1 FROM SATIS_FATURASI_UST U WHERE U.ID = A.FATURA_ID)
        INTO :FATURA
  DO
    INSERT INTO SATIS_FATURASI_UST (ID, EVRAK_NO, UNVANI)
      VALUES (:FATURA, 'SAHİPSİZ-' || :FATURA, 'SAHİPSİZ FATURA SATIRLARI');

  FOR SELECT NULLIF(TRIM(EVRAK_NO), '') FROM SATIS_FATURASI_UST
        WHERE NULLIF(TRIM(EVRAK_NO), '') IS NOT NULL
        GROUP BY 1 HAVING COUNT(*) > 1
        INTO :NUMARA
  DO
  BEGIN
    SIRA = 1;
    FOR SELECT ID FROM SATIS_FATURASI_UST
          WHERE NULLIF(TRIM(EVRAK_NO), '') = :NUMARA ORDER BY ID ROWS 2 TO 1000000
          INTO :FATURA
    DO
    BEGIN
      SIRA = SIRA + 1;
      YENI = LEFT(:NUMARA, 30 - CHAR_LENGTH('-' || SIRA)) || '-' || SIRA;
      WHILE (EXISTS (SELECT 1 FROM SATIS_FATURASI_UST WHERE NULLIF(TRIM(EVRAK_NO), '') = :YENI)) DO
      BEGIN
        SIRA = SIRA + 1;
        YENI = LEFT(:NUMARA, 30 - CHAR_LENGTH('-' || SIRA)) || '-' || SIRA;
      END
      UPDATE SATIS_FATURASI_UST SET EVRAK_NO = :YENI WHERE ID = :FATURA;
    END
  END
END^
SET TERM ; ^
