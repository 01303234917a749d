/*
  References that must hold whatever two workstations do at the same time.
  A check made by a screen before it writes sees only what was committed
  when it ran; these keys also see what another workstation is doing: a
  group cannot be deleted while an account is being moved into it, nor an
  account while a movement is being entered for it elsewhere (the second
  one to commit is refused). A movement may still have no account while
  quick entry waits for one to be picked: a NULL references nothing.

  Run after company.sql for a new company, and by the upgrade of an older
  one after repair_orphans.sql has given every orphan a home.
*/

ALTER TABLE CARI_KART ADD CONSTRAINT FK_CARI_KART_CARI_GRUP
  FOREIGN KEY (CARI_GRUP_ID) REFERENCES CARI_GRUP (PR_ID);

ALTER TABLE CARI_HAREKET ADD CONSTRAINT FK_CARI_HAREKET_CARI_KART
  FOREIGN KEY (CARI_KART_ID) REFERENCES CARI_KART (ID);

ALTER TABLE IS_KARTI ADD CONSTRAINT FK_IS_KARTI_CARI_KART
  FOREIGN KEY (CARI_KART_ID) REFERENCES CARI_KART (ID);

ALTER TABLE IS_YERI_TANIMLARI ADD CONSTRAINT FK_IS_YERI_TANIMLARI_CARI_KART
  FOREIGN KEY (CARI_KART_ID) REFERENCES CARI_KART (ID);

ALTER TABLE SATIS_FATURASI_UST ADD CONSTRAINT FK_SATIS_FATURASI_UST_CARI_KART
  FOREIGN KEY (CARI_KART_ID) REFERENCES CARI_KART (ID);
