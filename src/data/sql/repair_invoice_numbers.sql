/*
  Before invoice numbers were taken in a transaction of their own, a new
  invoice was numbered counter + 1 while the counter was raised in another
  transaction, which any roll-back there set back: invoices were saved with
  numbers above the counter, and the next ones would repeat them. The
  counter is moved up once to the highest number in use (numbers typed with
  letters are not the counter's), so no number issued from now on repeats
  one. Running it twice changes nothing.
*/

UPDATE TANIMLAR
  SET FATURA_NO = (SELECT MAX(CAST(TRIM(EVRAK_NO) AS INTEGER)) FROM SATIS_FATURASI_UST
                   WHERE TRIM(EVRAK_NO) SIMILAR TO '[0-9]{1,9}')
  WHERE ID = (SELECT MIN(ID) FROM TANIMLAR)
    AND COALESCE(FATURA_NO, 0) < (SELECT MAX(CAST(TRIM(EVRAK_NO) AS INTEGER)) FROM SATIS_FATURASI_UST
                                  WHERE TRIM(EVRAK_NO) SIMILAR TO '[0-9]{1,9}');
