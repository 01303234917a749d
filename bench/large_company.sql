/*
  A company as a contractor has it after years of work: 1,000 accounts and
  200,000 saved movements, 100,000 of them on one account ("BÜYÜK
  MÜTEAHHİTLİK") and 10,000 on a second. About one movement in fifty has a
  note. Run on an empty company database (a copy of the template).

  The account totals are added up once at the end: the movement trigger
  would add up the large account again for every one of its movements.
*/

ALTER TRIGGER CARI_HAREKET_AIUD INACTIVE;
COMMIT;

UPDATE OR INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (1, -1, 'MÜŞTERİLER') MATCHING (PR_ID);

SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE I INTEGER = 1;
BEGIN
  WHILE (I <= 1000) DO
  BEGIN
    INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, CARI_GRUP_ID, TEL_NO_1, IL, ILCE)
    VALUES (:I, '120.' || LPAD(:I, 4, '0'),
            DECODE(:I, 1, 'BÜYÜK MÜTEAHHİTLİK A.Ş.', 2, 'ORTA İNŞAAT LTD.', 'HESAP ' || :I),
            1, '(312)555-' || LPAD(MOD(:I, 10000), 4, '0'), 'ANKARA', 'ÇANKAYA');
    I = I + 1;
  END
END^

EXECUTE BLOCK AS
DECLARE I INTEGER = 1;
DECLARE KART INTEGER;
DECLARE TIP VARCHAR(20);
DECLARE GUN DATE;
BEGIN
  WHILE (I <= 200000) DO
  BEGIN
    KART = IIF(I <= 100000, 1, IIF(I <= 110000, 2, 3 + MOD(I, 998)));
    TIP = DECODE(MOD(I, 7), 0, 'ÇEK', 1, 'NAKİT', 2, 'HAVALE', 3, 'SENET', 'FATURA');
    GUN = DATEADD(-MOD(I * 7, 2190) DAY TO CURRENT_DATE);
    INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, ACIKLAMA, EVRAK_TIPI, EVRAK_NO, BORC_ALACAK,
                              TUTAR, ISLEM_YERI, VADE_TARIHI, BANKA, SUBE, NOTLAR, EDIT_RECORD)
    VALUES (:I, :KART, :GUN, 'Hafriyat çalışması İŞ-' || :I, :TIP, 'A-' || :I,
            IIF(MOD(:I, 3) = 0, 'A', 'B'), 1000 + MOD(:I, 97) * 12.5, 'CH',
            IIF(:TIP IN ('ÇEK', 'SENET'), DATEADD(30 + MOD(:I, 60) DAY TO :GUN), NULL),
            IIF(:TIP = 'ÇEK', 'ZİRAAT BANKASI', NULL), IIF(:TIP = 'ÇEK', 'KIZILAY', NULL),
            IIF(MOD(:I, 50) = 0, 'Teslim tutanağı dosyada. Şantiye şefi onayladı; fark ödemesi ' ||
                                 'bir sonraki hakedişte.', NULL),
            'P');
    I = I + 1;
  END
END^
SET TERM ; ^
COMMIT;

ALTER TRIGGER CARI_HAREKET_AIUD ACTIVE;
COMMIT;

UPDATE CARI_KART K SET
  TOPLAM_BORC = COALESCE((SELECT SUM(BORC_TUTAR) FROM CARI_HAREKET H WHERE H.CARI_KART_ID = K.ID), 0),
  TOPLAM_ALACAK = COALESCE((SELECT SUM(ALACAK_TUTAR) FROM CARI_HAREKET H WHERE H.CARI_KART_ID = K.ID), 0);

SET GENERATOR GEN_CARI_GRUP_ID TO 1;
SET GENERATOR GEN_CARI_KART_ID TO 1000;
SET GENERATOR GEN_CARI_HAREKET_ID TO 200000;
COMMIT;
