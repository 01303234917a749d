/*
  A company built before amounts were kept in cents has amounts and totals
  stored as typed (12.345) or summed from unrounded doubles (0.1 + 0.2).
  Rounded once here, before the rules of company.sql that round from now on
  are installed, so the ledger, its footers, the printouts and the account
  totals agree to the cent. Under the older triggers as under the new ones a
  movement keeps its debit or credit side in step with its amount and its
  account is summed again; the totals are then rounded themselves. Running
  it twice changes nothing.
*/

UPDATE CARI_HAREKET SET TUTAR = ROUND_MONEY(TUTAR)
  WHERE TUTAR IS DISTINCT FROM ROUND_MONEY(TUTAR);

UPDATE CARI_KART
  SET TOPLAM_BORC = ROUND_MONEY(TOPLAM_BORC),
      TOPLAM_ALACAK = ROUND_MONEY(TOPLAM_ALACAK)
  WHERE TOPLAM_BORC IS DISTINCT FROM ROUND_MONEY(TOPLAM_BORC)
     OR TOPLAM_ALACAK IS DISTINCT FROM ROUND_MONEY(TOPLAM_ALACAK);
