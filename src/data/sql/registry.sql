/*
  Registry database (FIRMA.FDB): the companies and the users.

  The program creates the database file itself (WIN1254, PXW_TURK) and runs
  this script one statement at a time, each in its own transaction.
  No rows here: the setup program inserts the DEMO company and its user.
*/

/* One generator for both tables: company and user ids never collide, which
   keeps log messages unambiguous. */
CREATE GENERATOR GEN_FIRMA_TANIM_ID;

/* ---------------------------------------------------------------- FIRMA_TANIM */

CREATE TABLE FIRMA_TANIM (
  ID             INTEGER NOT NULL,
  FIRMA_KODU     VARCHAR(20),
  UNVANI         VARCHAR(150),
  ADRES_1        VARCHAR(100),
  ADRES_2        VARCHAR(100),
  POSTA_KODU     VARCHAR(10),
  ILCE           VARCHAR(50),
  IL             VARCHAR(50),
  TELEFON_1      VARCHAR(20),
  TELEFON_2      VARCHAR(20),
  FAKS           VARCHAR(20),
  GSM            VARCHAR(20),
  VERGI_DAIRESI  VARCHAR(50),
  VERGI_NO       VARCHAR(20),
  WEB_ADRESI     VARCHAR(100),
  EMAIL_ADRESI   VARCHAR(100),
  OZEL_ALAN_1    VARCHAR(100),
  OZEL_ALAN_2    VARCHAR(100),
  OZEL_ALAN_3    VARCHAR(100),
  OZEL_ALAN_4    VARCHAR(100),
  /* file name only, no folder and no extension: the folder may move */
  DATA_YOL       VARCHAR(50),
  NOTLAR         BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_FIRMA_TANIM PRIMARY KEY (ID)
);

/* ------------------------------------------------------------------ KULLANICI */

CREATE TABLE KULLANICI (
  ID             INTEGER NOT NULL,
  KULLANICI_ADI  VARCHAR(50),
  /* holds an Argon2id hash string, never the typed password */
  SIFRE          VARCHAR(255),
  /* rights are plain 0/1 check-box values, NULL for a user never edited */
  EKLE           SMALLINT,
  SIL            SMALLINT,
  DEGISTIR       SMALLINT,
  INCELE         SMALLINT,
  YONETICI       SMALLINT,
  CONSTRAINT PK_KULLANICI PRIMARY KEY (ID)
);

COMMIT;
