/*
  From this layout on a movement adds its change to its account's totals
  instead of summing all of the account's movements again. The totals are
  summed once here, so that what is added to them starts from the exact sum.
  Only accounts whose totals differ are written. Running it twice changes
  nothing.
*/

UPDATE CARI_KART K
  SET TOPLAM_BORC = (SELECT ROUND_MONEY(COALESCE(SUM(H.BORC_TUTAR), 0))
                       FROM CARI_HAREKET H WHERE H.CARI_KART_ID = K.ID),
      TOPLAM_ALACAK = (SELECT ROUND_MONEY(COALESCE(SUM(H.ALACAK_TUTAR), 0))
                         FROM CARI_HAREKET H WHERE H.CARI_KART_ID = K.ID)
  WHERE TOPLAM_BORC IS DISTINCT FROM (SELECT ROUND_MONEY(COALESCE(SUM(H.BORC_TUTAR), 0))
                                        FROM CARI_HAREKET H WHERE H.CARI_KART_ID = K.ID)
     OR TOPLAM_ALACAK IS DISTINCT FROM (SELECT ROUND_MONEY(COALESCE(SUM(H.ALACAK_TUTAR), 0))
                                          FROM CARI_HAREKET H WHERE H.CARI_KART_ID = K.ID);
