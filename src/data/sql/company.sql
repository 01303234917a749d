/*
  Company database template (Bos_Data/DATA.FDB).

  Every company file is a copy of the database built from this script, so
  all rules about derived values live here and the program never computes
  them itself. The program creates the file (WIN1254, PXW_TURK) and runs the
  script one statement at a time, each in its own transaction.

  The screens check the references they care about before deleting; the
  foreign keys of integrity.sql stand behind them for what two workstations
  do at once (a group deleted while another moves an account into it), which
  no check made beforehand can see. Numeric columns the screens write back
  accept NULL (an empty cell is posted as NULL), the triggers read them with
  COALESCE.

  Everything that is code (functions, exceptions, procedures, triggers,
  views) is written CREATE OR ALTER: upgrading a company built by an older
  version runs those statements of this script again, so every company has
  the same rules whatever version built it.
*/

/* ------------------------------------------------------------- money helper */

/* Rounds an amount to cents, halves away from zero. The detour through
   NUMERIC(18,6) first snaps binary noise (1.005 is stored as 1.00499..)
   to the decimal the user typed. Amounts too large for NUMERIC(18,6)
   are returned unchanged, cents do not matter there. */
SET TERM ^ ;
CREATE OR ALTER FUNCTION ROUND_MONEY (X DOUBLE PRECISION)
RETURNS DOUBLE PRECISION
AS
BEGIN
  IF (X IS NULL) THEN
    RETURN NULL;
  IF (ABS(X) >= 9.0e12) THEN
    RETURN X;
  RETURN CAST(ROUND(CAST(X AS NUMERIC(18,6)), 2) AS DOUBLE PRECISION);
END^
SET TERM ; ^

/* NaN and infinity cannot be written in SQL, but a client can bind them, and
   a single one would make every later sum of an account NaN. X - X is 0 for
   every number and NaN for NaN and both infinities (without the overflow
   error an infinite result raises); the engine finds NaN equal to nothing. */
CREATE OR ALTER EXCEPTION GECERSIZ_SAYI 'Geçersiz sayı';

SET TERM ^ ;
CREATE OR ALTER PROCEDURE SAYI_DENETLE (X DOUBLE PRECISION, ALAN VARCHAR(63))
AS
DECLARE VARIABLE FARK DOUBLE PRECISION;
BEGIN
  IF (X IS NULL) THEN
    EXIT;
  FARK = X - X;
  IF (FARK IS DISTINCT FROM 0) THEN
    EXCEPTION GECERSIZ_SAYI 'Geçersiz sayı (NaN ya da sonsuz): ' || ALAN;
END^
SET TERM ; ^

/* ---------------------------------------------------------------- CARI_GRUP */

CREATE TABLE CARI_GRUP (
  PR_ID      INTEGER NOT NULL,
  PR_PARENT  INTEGER,
  PR_NAME    VARCHAR(100),
  CONSTRAINT PK_CARI_GRUP PRIMARY KEY (PR_ID)
);

CREATE GENERATOR GEN_CARI_GRUP_ID;

CREATE OR ALTER EXCEPTION KAYIT_BULUNAMADI 'Bağlı olduğu kayıt bulunamadı';
CREATE OR ALTER EXCEPTION KAYIT_KULLANIMDA 'Kayıt kullanımda, silinemez';

/* The tree treats -1 as the root, a NULL parent would hide the group. The
   parent cannot be a foreign key (-1 is no group), so its rules live here. */
SET TERM ^ ;
CREATE OR ALTER TRIGGER CARI_GRUP_BIU FOR CARI_GRUP
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
BEGIN
  IF (NEW.PR_PARENT IS NULL) THEN
    NEW.PR_PARENT = -1;
  IF (NEW.PR_PARENT <> -1 AND NOT EXISTS (SELECT 1 FROM CARI_GRUP WHERE PR_ID = NEW.PR_PARENT)) THEN
    EXCEPTION KAYIT_BULUNAMADI 'Üst cari grup bulunamadı; başka bir iş istasyonunda silinmiş olabilir.';
END^

CREATE OR ALTER TRIGGER CARI_GRUP_BD FOR CARI_GRUP
ACTIVE BEFORE DELETE POSITION 0
AS
BEGIN
  IF (EXISTS (SELECT 1 FROM CARI_GRUP WHERE PR_PARENT = OLD.PR_ID)) THEN
    EXCEPTION KAYIT_KULLANIMDA 'Alt grubu olan cari grup silinemez.';
END^

/* Other workstations refresh their group trees on this event. */
CREATE OR ALTER TRIGGER CARI_GRUP_AIUD FOR CARI_GRUP
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0
AS
BEGIN
  POST_EVENT 'C_GRUP_DEGISTI';
END^
SET TERM ; ^

/* ---------------------------------------------------------------- CARI_KART */

CREATE TABLE CARI_KART (
  ID             INTEGER NOT NULL,
  CARI_KODU      VARCHAR(30),
  UNVANI         VARCHAR(150),
  OZEL_KOD       VARCHAR(50),
  /* stored with the mask characters, (532)123-4567 */
  TEL_NO_1       VARCHAR(20),
  TEL_NO_2       VARCHAR(20),
  FAKS_NO        VARCHAR(20),
  GSM_NO         VARCHAR(20),
  ADRES_1        VARCHAR(100),
  ADRES_2        VARCHAR(100),
  IL             VARCHAR(50),
  ILCE           VARCHAR(50),
  VERGI_DAIRESI  VARCHAR(50),
  VERGI_NO       VARCHAR(20),
  /* kept by the movement triggers, may also be rewritten by the
     balance recalculation screen */
  TOPLAM_BORC    DOUBLE PRECISION DEFAULT 0,
  TOPLAM_ALACAK  DOUBLE PRECISION DEFAULT 0,
  BAKIYE_DURUM   CHAR(1),
  CARI_GRUP_ID   INTEGER,
  YETKILI        VARCHAR(100),
  EMAIL          VARCHAR(100),
  WEB            VARCHAR(100),
  NOTLAR         BLOB SUB_TYPE TEXT,
  /* read-only, left out of the insert and update statements of the screens */
  TOPLAM_BAKIYE  DOUBLE PRECISION COMPUTED BY
                 (COALESCE(TOPLAM_BORC, 0) - COALESCE(TOPLAM_ALACAK, 0)),
  /* drives the note icon: blank lines and spaces alone are no note */
  NOT_GOSTER     INTEGER COMPUTED BY
                 (CASE
                    WHEN NOTLAR IS NULL THEN 0
                    WHEN TRIM(REPLACE(REPLACE(REPLACE(NOTLAR,
                           ASCII_CHAR(13), ''), ASCII_CHAR(10), ''),
                           ASCII_CHAR(9), '')) = '' THEN 0
                    ELSE 1
                  END),
  CONSTRAINT PK_CARI_KART PRIMARY KEY (ID)
);

CREATE GENERATOR GEN_CARI_KART_ID;

CREATE INDEX IX_CARI_KART_CARI_GRUP_ID ON CARI_KART (CARI_GRUP_ID);
CREATE INDEX IX_CARI_KART_CARI_KODU ON CARI_KART (CARI_KODU);

/* The totals are held in cents and the state follows them, whoever writes
   them (movement trigger, recalculation screen, a plain UPDATE). The balance
   is compared in cents exactly like the debtor and creditor lists do, so
   0.004 counts as closed. */
SET TERM ^ ;
CREATE OR ALTER TRIGGER CARI_KART_BIU FOR CARI_KART
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
DECLARE VARIABLE BAKIYE NUMERIC(18,2);
BEGIN
  NEW.TOPLAM_BORC = ROUND_MONEY(COALESCE(NEW.TOPLAM_BORC, 0));
  NEW.TOPLAM_ALACAK = ROUND_MONEY(COALESCE(NEW.TOPLAM_ALACAK, 0));
  BAKIYE = CAST(NEW.TOPLAM_BORC - NEW.TOPLAM_ALACAK AS NUMERIC(18,2));
  IF (BAKIYE > 0) THEN
    NEW.BAKIYE_DURUM = 'B';
  ELSE IF (BAKIYE < 0) THEN
    NEW.BAKIYE_DURUM = 'A';
  ELSE
    NEW.BAKIYE_DURUM = 'K';
END^

/* Posted for totals changes too, since those arrive as updates of this row. */
CREATE OR ALTER TRIGGER CARI_KART_AIUD FOR CARI_KART
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0
AS
BEGIN
  POST_EVENT 'CARIKARTDEGISTI';
END^
SET TERM ; ^

/* ------------------------------------------------------------- CARI_HAREKET */

/* Text sizes match the in-memory report buffer that copies these columns. */
CREATE TABLE CARI_HAREKET (
  ID             INTEGER NOT NULL,
  CARI_KART_ID   INTEGER,
  TARIH          DATE,
  ACIKLAMA       VARCHAR(100),
  EVRAK_TIPI     VARCHAR(20),
  EVRAK_NO       VARCHAR(30),
  BORC_ALACAK    CHAR(1),
  TUTAR          DOUBLE PRECISION,
  BORC_TUTAR     DOUBLE PRECISION,
  ALACAK_TUTAR   DOUBLE PRECISION,
  YIL            INTEGER,
  AY             INTEGER,
  ISLEM_YERI     VARCHAR(10),
  VADE_TARIHI    DATE,
  BANKA          VARCHAR(50),
  SUBE           VARCHAR(50),
  HESAP_NO       VARCHAR(30),
  NOTLAR         BLOB SUB_TYPE TEXT,
  HESAP_SAHIBI   VARCHAR(75),
  OZEL_KOD_1     VARCHAR(50),
  OZEL_KOD_2     VARCHAR(50),
  OZEL_KOD_3     VARCHAR(50),
  KENDI_CIRO     VARCHAR(10),
  CIRO_EDEN      VARCHAR(150),
  BIRIM          VARCHAR(15),
  MIKTAR         DOUBLE PRECISION,
  BIRIM_FIYAT    DOUBLE PRECISION,
  EDIT_RECORD    CHAR(1),
  /* term in days and days overdue (positive when late). They depend on
     CURRENT_DATE, so they must never be indexed. */
  VADE           INTEGER COMPUTED BY
                 (CAST(VADE_TARIHI - TARIH AS INTEGER)),
  VADE_GECEN     INTEGER COMPUTED BY
                 (CAST(CURRENT_DATE - VADE_TARIHI AS INTEGER)),
  CONSTRAINT PK_CARI_HAREKET PRIMARY KEY (ID)
);

CREATE GENERATOR GEN_CARI_HAREKET_ID;

CREATE INDEX IX_CARI_HAREKET_CARI_KART_ID ON CARI_HAREKET (CARI_KART_ID);

/* Recomputes an account from its movements, for the repairs that move
   movements between accounts; the sum is rounded as the account's trigger
   rounds it, or the comparison below would never find it unchanged. Skips
   the UPDATE when nothing changed, which spares a row lock on the account
   and a needless event. */
SET TERM ^ ;
CREATE OR ALTER PROCEDURE CARI_KART_TOPLAM_YENILE (KART_ID INTEGER)
AS
DECLARE VARIABLE BORC DOUBLE PRECISION;
DECLARE VARIABLE ALACAK DOUBLE PRECISION;
BEGIN
  IF (KART_ID IS NULL) THEN
    EXIT;
  SELECT ROUND_MONEY(COALESCE(SUM(BORC_TUTAR), 0)), ROUND_MONEY(COALESCE(SUM(ALACAK_TUTAR), 0))
    FROM CARI_HAREKET
    WHERE CARI_KART_ID = :KART_ID
    INTO :BORC, :ALACAK;
  UPDATE CARI_KART
    SET TOPLAM_BORC = :BORC,
        TOPLAM_ALACAK = :ALACAK
    WHERE ID = :KART_ID
      AND (TOPLAM_BORC IS DISTINCT FROM :BORC
           OR TOPLAM_ALACAK IS DISTINCT FROM :ALACAK);
END^

/* The amount is kept in cents, as the screens show it and the totals sum it.
   Written values of the derived columns are always replaced. A movement
   without an account is allowed (quick entry picks the account later). */
CREATE OR ALTER TRIGGER CARI_HAREKET_BIU FOR CARI_HAREKET
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
BEGIN
  EXECUTE PROCEDURE SAYI_DENETLE (NEW.TUTAR, 'CARI_HAREKET.TUTAR');
  EXECUTE PROCEDURE SAYI_DENETLE (NEW.MIKTAR, 'CARI_HAREKET.MIKTAR');
  EXECUTE PROCEDURE SAYI_DENETLE (NEW.BIRIM_FIYAT, 'CARI_HAREKET.BIRIM_FIYAT');

  NEW.TUTAR = ROUND_MONEY(NEW.TUTAR);
  IF (NEW.BORC_ALACAK = 'B') THEN
    NEW.BORC_TUTAR = COALESCE(NEW.TUTAR, 0);
  ELSE
    NEW.BORC_TUTAR = 0;

  IF (NEW.BORC_ALACAK = 'A') THEN
    NEW.ALACAK_TUTAR = COALESCE(NEW.TUTAR, 0);
  ELSE
    NEW.ALACAK_TUTAR = 0;

  IF (NEW.TARIH IS NULL) THEN
  BEGIN
    NEW.YIL = NULL;
    NEW.AY = NULL;
  END
  ELSE
  BEGIN
    NEW.YIL = EXTRACT(YEAR FROM NEW.TARIH);
    NEW.AY = EXTRACT(MONTH FROM NEW.TARIH);
  END
END^

/* Adds a movement's change to its account's totals. The account's trigger
   rounds every total to the cent, so adding and taking away cents can never
   drift, and a post costs the same on an account of ten movements as on one
   of a hundred thousand (summing them again took a fifth of a second there). */
CREATE OR ALTER PROCEDURE CARI_KART_TOPLAM_EKLE (KART_ID INTEGER,
  BORC DOUBLE PRECISION, ALACAK DOUBLE PRECISION)
AS
BEGIN
  BORC = COALESCE(BORC, 0);
  ALACAK = COALESCE(ALACAK, 0);
  IF (KART_ID IS NULL OR (BORC = 0 AND ALACAK = 0)) THEN
    EXIT;
  UPDATE CARI_KART
    SET TOPLAM_BORC = COALESCE(TOPLAM_BORC, 0) + :BORC,
        TOPLAM_ALACAK = COALESCE(TOPLAM_ALACAK, 0) + :ALACAK
    WHERE ID = :KART_ID;
END^

/* A movement moved to another account leaves the one and joins the other.
   Updates that leave account and amounts alone (the edit marker, a text) do
   not touch the account row at all. */
CREATE OR ALTER TRIGGER CARI_HAREKET_AIUD FOR CARI_HAREKET
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0
AS
BEGIN
  IF (INSERTING) THEN
    EXECUTE PROCEDURE CARI_KART_TOPLAM_EKLE (NEW.CARI_KART_ID,
      NEW.BORC_TUTAR, NEW.ALACAK_TUTAR);
  ELSE IF (DELETING) THEN
    EXECUTE PROCEDURE CARI_KART_TOPLAM_EKLE (OLD.CARI_KART_ID,
      -OLD.BORC_TUTAR, -OLD.ALACAK_TUTAR);
  ELSE IF (NEW.CARI_KART_ID IS DISTINCT FROM OLD.CARI_KART_ID) THEN
  BEGIN
    EXECUTE PROCEDURE CARI_KART_TOPLAM_EKLE (OLD.CARI_KART_ID,
      -OLD.BORC_TUTAR, -OLD.ALACAK_TUTAR);
    EXECUTE PROCEDURE CARI_KART_TOPLAM_EKLE (NEW.CARI_KART_ID,
      NEW.BORC_TUTAR, NEW.ALACAK_TUTAR);
  END
  ELSE
    EXECUTE PROCEDURE CARI_KART_TOPLAM_EKLE (NEW.CARI_KART_ID,
      NEW.BORC_TUTAR - OLD.BORC_TUTAR, NEW.ALACAK_TUTAR - OLD.ALACAK_TUTAR);

  POST_EVENT 'C_HAREKET_DEGISTI';
END^
SET TERM ; ^

/* The due-date list reads this view. Every movement stays (LEFT JOIN), the
   list filters by date itself. Columns are named one by one so that no two
   share a name. */
CREATE OR ALTER VIEW VW_CARI_HAREKET (
  ID, CARI_KART_ID, TARIH, ACIKLAMA, EVRAK_TIPI, EVRAK_NO, BORC_ALACAK,
  TUTAR, BORC_TUTAR, ALACAK_TUTAR, YIL, AY, ISLEM_YERI, VADE_TARIHI,
  BANKA, SUBE, HESAP_NO, NOTLAR, HESAP_SAHIBI, OZEL_KOD_1, OZEL_KOD_2,
  OZEL_KOD_3, KENDI_CIRO, CIRO_EDEN, BIRIM, MIKTAR, BIRIM_FIYAT,
  EDIT_RECORD, VADE, VADE_GECEN,
  CARI_KODU, UNVANI, TEL_NO_1, GSM_NO
) AS
SELECT
  H.ID, H.CARI_KART_ID, H.TARIH, H.ACIKLAMA, H.EVRAK_TIPI, H.EVRAK_NO,
  H.BORC_ALACAK, H.TUTAR, H.BORC_TUTAR, H.ALACAK_TUTAR, H.YIL, H.AY,
  H.ISLEM_YERI, H.VADE_TARIHI, H.BANKA, H.SUBE, H.HESAP_NO, H.NOTLAR,
  H.HESAP_SAHIBI, H.OZEL_KOD_1, H.OZEL_KOD_2, H.OZEL_KOD_3, H.KENDI_CIRO,
  H.CIRO_EDEN, H.BIRIM, H.MIKTAR, H.BIRIM_FIYAT, H.EDIT_RECORD, H.VADE,
  H.VADE_GECEN,
  K.CARI_KODU, K.UNVANI, K.TEL_NO_1, K.GSM_NO
FROM CARI_HAREKET H
LEFT JOIN CARI_KART K ON K.ID = H.CARI_KART_ID;

/* ------------------------------------------------------------- IS_TANIMLARI */

CREATE TABLE IS_TANIMLARI (
  ID           INTEGER NOT NULL,
  ACIKLAMA     VARCHAR(100),
  NOTLAR       VARCHAR(500),
  BIRIM_FIYAT  DOUBLE PRECISION,
  BIRIM        VARCHAR(15),
  CONSTRAINT PK_IS_TANIMLARI PRIMARY KEY (ID)
);

CREATE GENERATOR GEN_IS_TANIMLARI_ID;

/* -------------------------------------------------------- IS_YERI_TANIMLARI */

CREATE TABLE IS_YERI_TANIMLARI (
  ID              INTEGER NOT NULL,
  CARI_KART_ID    INTEGER,
  IS_YERI         VARCHAR(150),
  BASLAMA_TARIHI  DATE,
  BITIS_TARIHI    DATE,
  NOTLAR          VARCHAR(500),
  CONSTRAINT PK_IS_YERI_TANIMLARI PRIMARY KEY (ID)
);

CREATE GENERATOR GEN_IS_YERI_TANIMLARI_ID;

CREATE INDEX IX_IS_YERI_TANIMLARI_CARI ON IS_YERI_TANIMLARI (CARI_KART_ID);

/* ------------------------------------------------------------ IS_MAKINALARI */

CREATE TABLE IS_MAKINALARI (
  ID         INTEGER NOT NULL,
  PLAKA      VARCHAR(20),
  SOFOR_ADI  VARCHAR(100),
  SOFOR_TEL  VARCHAR(20),
  ACIKLAMA   VARCHAR(100),
  NOTLAR     VARCHAR(500),
  CONSTRAINT PK_IS_MAKINALARI PRIMARY KEY (ID)
);

CREATE GENERATOR GEN_IS_MAKINALARI_ID;

/* ------------------------------------------------------------------ MALZEME */

CREATE TABLE MALZEME (
  ID       INTEGER NOT NULL,
  MALZEME  VARCHAR(100),
  CONSTRAINT PK_MALZEME PRIMARY KEY (ID)
);

CREATE GENERATOR GEN_MALZEME_ID;

/* ------------------------------------------------------------ MALZEME_FIRMA */

CREATE TABLE MALZEME_FIRMA (
  ID     INTEGER NOT NULL,
  FIRMA  VARCHAR(150),
  CONSTRAINT PK_MALZEME_FIRMA PRIMARY KEY (ID)
);

CREATE GENERATOR GEN_MALZEME_FIRMA_ID;

/* ----------------------------------------------------------------- IS_KARTI */

CREATE TABLE IS_KARTI (
  ID                     INTEGER NOT NULL,
  TARIH                  DATE,
  ACIKLAMA               VARCHAR(150),
  BIRIM_FIYAT            DOUBLE PRECISION,
  TUTAR                  DOUBLE PRECISION,
  BIRIM                  VARCHAR(15),
  PLAKA_ID               INTEGER,
  YAPILAN_IS_ID          INTEGER,
  CARI_KART_ID           INTEGER,
  ISIN_YAPILDIGI_YER_ID  INTEGER,
  OZEL_KOD_1             VARCHAR(50),
  OZEL_KOD_2             VARCHAR(50),
  OZEL_KOD_3             VARCHAR(50),
  NOTLAR                 BLOB SUB_TYPE TEXT,
  EVRAK_NO               VARCHAR(30),
  AY                     INTEGER,
  YIL                    INTEGER,
  /* for timed work the program writes hours and minutes as H.MM here */
  MIKTAR                 DOUBLE PRECISION,
  IS_BASLANGIC           TIMESTAMP,
  IS_BITIS               TIMESTAMP,
  IS_SURE                INTEGER,
  EDIT_RECORD            CHAR(1),
  MOLA                   INTEGER,
  MALZEME_ID             INTEGER,
  MALZEME_MIKTAR         DOUBLE PRECISION,
  MALZEME_FIYAT          DOUBLE PRECISION,
  MALZEME_ALINDIGIYER    INTEGER,
  MALZEME_TUTAR          DOUBLE PRECISION,
  IS_TUTAR               DOUBLE PRECISION,
  MALZEME_ALIS_FIYAT     DOUBLE PRECISION,
  CONSTRAINT PK_IS_KARTI PRIMARY KEY (ID)
);

CREATE GENERATOR GEN_IS_KARTI_ID;

CREATE INDEX IX_IS_KARTI_CARI_KART_ID ON IS_KARTI (CARI_KART_ID);

/* Duration in whole minutes less the break, never negative. Timed work is
   priced by its duration and not by MIKTAR, because MIKTAR then holds
   H.MM (2.30 means two and a half hours, not 2.3 hours). The duration is
   cast to DOUBLE before dividing: in dialect 3 an integer divided by 60.0
   keeps one decimal and would cut 135 minutes to 2.2 hours. */
SET TERM ^ ;
CREATE OR ALTER TRIGGER IS_KARTI_BIU FOR IS_KARTI
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
DECLARE VARIABLE DAKIKA BIGINT;
BEGIN
  EXECUTE PROCEDURE SAYI_DENETLE (NEW.MIKTAR, 'IS_KARTI.MIKTAR');
  EXECUTE PROCEDURE SAYI_DENETLE (NEW.BIRIM_FIYAT, 'IS_KARTI.BIRIM_FIYAT');
  EXECUTE PROCEDURE SAYI_DENETLE (NEW.MALZEME_MIKTAR, 'IS_KARTI.MALZEME_MIKTAR');
  EXECUTE PROCEDURE SAYI_DENETLE (NEW.MALZEME_FIYAT, 'IS_KARTI.MALZEME_FIYAT');
  EXECUTE PROCEDURE SAYI_DENETLE (NEW.MALZEME_ALIS_FIYAT, 'IS_KARTI.MALZEME_ALIS_FIYAT');

  IF (NEW.IS_BASLANGIC IS NULL OR NEW.IS_BITIS IS NULL) THEN
    DAKIKA = 0;
  ELSE
  BEGIN
    /* Counted in milliseconds because DATEDIFF(MINUTE) compares truncated
       minutes (10:00:59 to 10:01:00 would be one). DATEDIFF(MILLISECOND)
       is NUMERIC(18,1) and assigning it to an integer rounds, so FLOOR. */
    DAKIKA = FLOOR(DATEDIFF(MILLISECOND FROM NEW.IS_BASLANGIC TO NEW.IS_BITIS)
                   / 60000)
             - COALESCE(NEW.MOLA, 0);
    IF (DAKIKA < 0) THEN
      DAKIKA = 0;
  END
  NEW.IS_SURE = DAKIKA;

  IF (NEW.IS_SURE > 0) THEN
    NEW.IS_TUTAR = ROUND_MONEY(CAST(NEW.IS_SURE AS DOUBLE PRECISION) / 60
                               * COALESCE(NEW.BIRIM_FIYAT, 0));
  ELSE
    NEW.IS_TUTAR = ROUND_MONEY(COALESCE(NEW.MIKTAR, 0)
                               * COALESCE(NEW.BIRIM_FIYAT, 0));

  NEW.MALZEME_TUTAR = ROUND_MONEY(COALESCE(NEW.MALZEME_MIKTAR, 0)
                                  * COALESCE(NEW.MALZEME_FIYAT, 0));
  NEW.TUTAR = ROUND_MONEY(NEW.IS_TUTAR + NEW.MALZEME_TUTAR);

  /* the screens never set these, fill them for grouping by month */
  IF (NEW.TARIH IS NULL) THEN
  BEGIN
    NEW.YIL = NULL;
    NEW.AY = NULL;
  END
  ELSE
  BEGIN
    NEW.YIL = EXTRACT(YEAR FROM NEW.TARIH);
    NEW.AY = EXTRACT(MONTH FROM NEW.TARIH);
  END
END^
SET TERM ; ^

/* --------------------------------------------------------------- STOK_KARTI */

CREATE TABLE STOK_KARTI (
  ID           INTEGER NOT NULL,
  STOK_KODU    VARCHAR(30),
  STOK_ADI     VARCHAR(150),
  KDV          DOUBLE PRECISION,
  BIRIM        VARCHAR(15),
  BIRIM_FIYAT  DOUBLE PRECISION,
  CONSTRAINT PK_STOK_KARTI PRIMARY KEY (ID)
);

CREATE GENERATOR GEN_STOK_KARTI_ID;

/* ----------------------------------------------------------------- TANIMLAR */

/* One row is used: FATURA_NO is the last invoice number handed out. */
CREATE TABLE TANIMLAR (
  ID         INTEGER NOT NULL,
  FATURA_NO  INTEGER,
  DIP_NOT_1  VARCHAR(250),
  DIP_NOT_2  VARCHAR(250),
  GENEL_NOT  VARCHAR(1000),
  CONSTRAINT PK_TANIMLAR PRIMARY KEY (ID)
);

CREATE GENERATOR GEN_TANIMLAR_ID;

/* ------------------------------------------------------- SATIS_FATURASI_UST */

/* Account copies are as wide as their CARI_KART sources so copying can
   never truncate. */
CREATE TABLE SATIS_FATURASI_UST (
  ID              INTEGER NOT NULL,
  CARI_KART_ID    INTEGER,
  TARIH           DATE,
  EVRAK_NO        VARCHAR(30),
  VADE_TARIHI     DATE,
  VADE            INTEGER,
  SEVK_TARIHI     DATE,
  SEVK_NO         VARCHAR(30),
  OZEL_ALAN       VARCHAR(100),
  CARI_KODU       VARCHAR(30),
  UNVANI          VARCHAR(150),
  ADRES_1         VARCHAR(100),
  ADRES_2         VARCHAR(100),
  VERGI_DAIRESI   VARCHAR(50),
  VERGI_NO        VARCHAR(20),
  ARA_TOPLAM      DOUBLE PRECISION,
  ISKONTO_TOPLAM  DOUBLE PRECISION,
  KDV_TOPLAM      DOUBLE PRECISION,
  GENEL_TOPLAM    DOUBLE PRECISION,
  OZEL_KOD        VARCHAR(50),
  CONSTRAINT PK_SATIS_FATURASI_UST PRIMARY KEY (ID)
);

CREATE GENERATOR GEN_SATIS_FATURASI_UST_ID;

/* ------------------------------------------------------- SATIS_FATURASI_ALT */

CREATE TABLE SATIS_FATURASI_ALT (
  ID              INTEGER NOT NULL,
  TARIH           DATE,
  FATURA_ID       INTEGER,
  STOK_KART_ID    INTEGER,
  STOK_KODU       VARCHAR(30),
  STOK_ADI        VARCHAR(150),
  MIKTAR          DOUBLE PRECISION,
  BIRIM           VARCHAR(15),
  BIRIM_FIYAT     DOUBLE PRECISION,
  ISKONTO_ORANI   DOUBLE PRECISION,
  KDV_ORANI       DOUBLE PRECISION,
  TUTAR           DOUBLE PRECISION,
  INDIRIM_TUTARI  DOUBLE PRECISION,
  MATRAH          DOUBLE PRECISION,
  KDV_TUTARI      DOUBLE PRECISION,
  KDVLI_MATRAH    DOUBLE PRECISION,
  CONSTRAINT PK_SATIS_FATURASI_ALT PRIMARY KEY (ID)
);

CREATE GENERATOR GEN_SATIS_FATURASI_ALT_ID;

CREATE INDEX IX_SATIS_FATURASI_ALT_FATURA ON SATIS_FATURASI_ALT (FATURA_ID);

/* The stock card fills the line only when a card is picked, so a price or
   name typed later survives the next post. A picked id without a card
   (the screen first posts 0) leaves the typed values alone. */
SET TERM ^ ;
CREATE OR ALTER TRIGGER SATIS_FATURASI_ALT_BIU FOR SATIS_FATURASI_ALT
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
DECLARE VARIABLE KOPYALA SMALLINT = 0;
DECLARE VARIABLE S_KODU VARCHAR(30);
DECLARE VARIABLE S_ADI VARCHAR(150);
DECLARE VARIABLE S_BIRIM VARCHAR(15);
DECLARE VARIABLE S_FIYAT DOUBLE PRECISION;
DECLARE VARIABLE S_KDV DOUBLE PRECISION;
BEGIN
  EXECUTE PROCEDURE SAYI_DENETLE (NEW.MIKTAR, 'SATIS_FATURASI_ALT.MIKTAR');
  EXECUTE PROCEDURE SAYI_DENETLE (NEW.BIRIM_FIYAT, 'SATIS_FATURASI_ALT.BIRIM_FIYAT');
  EXECUTE PROCEDURE SAYI_DENETLE (NEW.ISKONTO_ORANI, 'SATIS_FATURASI_ALT.ISKONTO_ORANI');
  EXECUTE PROCEDURE SAYI_DENETLE (NEW.KDV_ORANI, 'SATIS_FATURASI_ALT.KDV_ORANI');

  /* The foreign key would refuse it too, but only with the engine's words. */
  IF (NEW.FATURA_ID IS NOT NULL
      AND (INSERTING OR NEW.FATURA_ID IS DISTINCT FROM OLD.FATURA_ID)
      AND NOT EXISTS (SELECT 1 FROM SATIS_FATURASI_UST WHERE ID = NEW.FATURA_ID)) THEN
    EXCEPTION KAYIT_BULUNAMADI 'Bu fatura başka bir iş istasyonunda silinmiş; satırı kaydedilemedi. Faturayı yeniden yazın.';

  IF (INSERTING) THEN
  BEGIN
    IF (NEW.STOK_KART_ID IS NOT NULL) THEN
      KOPYALA = 1;
  END
  ELSE IF (NEW.STOK_KART_ID IS DISTINCT FROM OLD.STOK_KART_ID
           AND NEW.STOK_KART_ID IS NOT NULL) THEN
    KOPYALA = 1;

  IF (KOPYALA = 1) THEN
    FOR SELECT STOK_KODU, STOK_ADI, BIRIM, BIRIM_FIYAT, KDV
          FROM STOK_KARTI
          WHERE ID = NEW.STOK_KART_ID
          INTO :S_KODU, :S_ADI, :S_BIRIM, :S_FIYAT, :S_KDV
    DO
    BEGIN
      NEW.STOK_KODU = S_KODU;
      NEW.STOK_ADI = S_ADI;
      NEW.BIRIM = S_BIRIM;
      NEW.BIRIM_FIYAT = S_FIYAT;
      NEW.KDV_ORANI = S_KDV;
    END

  NEW.TUTAR = ROUND_MONEY(COALESCE(NEW.MIKTAR, 0)
                          * COALESCE(NEW.BIRIM_FIYAT, 0));
  NEW.INDIRIM_TUTARI = ROUND_MONEY(NEW.TUTAR
                                   * COALESCE(NEW.ISKONTO_ORANI, 0) / 100);
  NEW.MATRAH = ROUND_MONEY(NEW.TUTAR - NEW.INDIRIM_TUTARI);
  NEW.KDV_TUTARI = ROUND_MONEY(NEW.MATRAH
                               * COALESCE(NEW.KDV_ORANI, 0) / 100);
  NEW.KDVLI_MATRAH = ROUND_MONEY(NEW.MATRAH + NEW.KDV_TUTARI);
END^

/* A no-op update of the header makes its own trigger recompute the totals,
   so the summing rule lives in one place. Both headers are touched when a
   line moves to another invoice. */
CREATE OR ALTER TRIGGER SATIS_FATURASI_ALT_AIUD FOR SATIS_FATURASI_ALT
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0
AS
BEGIN
  IF (DELETING OR UPDATING) THEN
  BEGIN
    IF (OLD.FATURA_ID IS NOT NULL) THEN
      UPDATE SATIS_FATURASI_UST SET ID = ID WHERE ID = OLD.FATURA_ID;
  END
  IF (INSERTING OR (UPDATING AND NEW.FATURA_ID IS DISTINCT FROM OLD.FATURA_ID)) THEN
  BEGIN
    IF (NEW.FATURA_ID IS NOT NULL) THEN
      UPDATE SATIS_FATURASI_UST SET ID = ID WHERE ID = NEW.FATURA_ID;
  END
END^
SET TERM ; ^

/* ---------------------------------------------------------- invoice numbers */

CREATE OR ALTER EXCEPTION FATURA_NO_ALINAMADI 'Fatura numarası alınamadı';
CREATE OR ALTER EXCEPTION FATURA_NO_KULLANIMDA 'Fatura numarası kullanımda';


/* The number of a new invoice is taken in a transaction of its own that
   commits at once: two workstations, or several invoices not yet saved on
   one, never get the same number, and FATURA_NO always holds the last
   number issued, whatever becomes of the invoice. Another workstation
   taking a number holds the row for an instant only, so a conflict is tried
   again, for two seconds at most. The number is noted in the transaction
   that asked for it (one context variable a number: a value holds at most
   255 characters), so that its roll-back can give it back. */
SET TERM ^ ;
CREATE OR ALTER PROCEDURE FATURA_NO_AL RETURNS (NUMARA INTEGER)
AS
DECLARE VARIABLE BASLANGIC TIMESTAMP;
BEGIN
  BASLANGIC = CAST('NOW' AS TIMESTAMP);
  WHILE (NUMARA IS NULL) DO
  BEGIN
    BEGIN
      IN AUTONOMOUS TRANSACTION DO
      BEGIN
        /* A number typed by hand above the counter is passed over. */
        UPDATE TANIMLAR SET FATURA_NO = COALESCE(FATURA_NO, 0) + 1
          WHERE ID = (SELECT MIN(ID) FROM TANIMLAR)
          RETURNING FATURA_NO INTO :NUMARA;
        WHILE (NUMARA IS NOT NULL AND EXISTS (
                 SELECT 1 FROM SATIS_FATURASI_UST
                 WHERE NULLIF(TRIM(EVRAK_NO), '') = CAST(:NUMARA AS VARCHAR(30)))) DO
          UPDATE TANIMLAR SET FATURA_NO = FATURA_NO + 1
            WHERE ID = (SELECT MIN(ID) FROM TANIMLAR)
            RETURNING FATURA_NO INTO :NUMARA;
        IF (NUMARA IS NULL) THEN
        BEGIN
          NUMARA = 1;
          INSERT INTO TANIMLAR (ID, FATURA_NO) VALUES (GEN_ID(GEN_TANIMLAR_ID, 1), :NUMARA);
        END
      END
      WHEN GDSCODE DEADLOCK, GDSCODE UPDATE_CONFLICT, GDSCODE LOCK_CONFLICT DO
      BEGIN
        NUMARA = NULL;
        IF (DATEDIFF(MILLISECOND FROM BASLANGIC TO CAST('NOW' AS TIMESTAMP)) > 2000) THEN
          EXCEPTION FATURA_NO_ALINAMADI 'Fatura numarası alınamadı: fatura tanımları başka bir iş istasyonunda değiştiriliyor. Biraz sonra yeniden deneyin.';
      END
    END
  END
  RDB$SET_CONTEXT('USER_TRANSACTION', 'FATURA_NO_ALINDI', 'EVET');
  RDB$SET_CONTEXT('USER_TRANSACTION', 'FATURA_NO_' || NUMARA, 'EVET');
END^

/* An invoice once printed keeps its number even if it is never saved: a
   paper with that number may be out there. Noted in the transaction that
   printed it, the only one that sees an invoice not yet saved. */
CREATE OR ALTER PROCEDURE FATURA_BASILDI (EVRAK_NO VARCHAR(30))
AS
BEGIN
  IF (TRIM(EVRAK_NO) <> '') THEN
    RDB$SET_CONTEXT('USER_TRANSACTION', 'FATURA_BASILDI_' || TRIM(EVRAK_NO), 'EVET');
END^

/* The numbers a transaction took are given back when it ends, from the
   last number issued downwards, for as long as that number is one of them,
   was never printed and no invoice carries it: on a roll-back, which drops
   its invoices, and on a commit, which may have deleted the invoice it
   numbered. Below a number in use elsewhere the gap stays. The context
   variables are the ending transaction's, so they are read here. A commit
   sees its own invoices and the saved ones; a roll-back asks an autonomous
   transaction, which no longer sees the invoices being rolled back. The
   counter is always moved in an autonomous transaction, and only from the
   number read: another workstation may be taking one. Never an error: a
   number that cannot be given back at this instant stays taken. */
CREATE OR ALTER PROCEDURE FATURA_NUMARALARINI_GERI_VER (KAYDEDILIYOR SMALLINT)
AS
DECLARE VARIABLE SON INTEGER;
DECLARE VARIABLE SERBEST SMALLINT;
DECLARE VARIABLE VERILDI INTEGER = 1;
BEGIN
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'FATURA_NO_ALINDI') IS NULL) THEN
    EXIT;
  SELECT FATURA_NO FROM TANIMLAR WHERE ID = (SELECT MIN(ID) FROM TANIMLAR) INTO :SON;
  WHILE (VERILDI = 1 AND SON > 0
         AND RDB$GET_CONTEXT('USER_TRANSACTION', 'FATURA_NO_' || SON) IS NOT NULL
         AND RDB$GET_CONTEXT('USER_TRANSACTION', 'FATURA_BASILDI_' || SON) IS NULL) DO
  BEGIN
    VERILDI = 0;
    SERBEST = 0;
    IF (KAYDEDILIYOR = 1) THEN
    BEGIN
      IF (NOT EXISTS (SELECT 1 FROM SATIS_FATURASI_UST
                      WHERE NULLIF(TRIM(EVRAK_NO), '') = CAST(:SON AS VARCHAR(30)))) THEN
        SERBEST = 1;
    END
    ELSE
      IN AUTONOMOUS TRANSACTION DO
        IF (NOT EXISTS (SELECT 1 FROM SATIS_FATURASI_UST
                        WHERE NULLIF(TRIM(EVRAK_NO), '') = CAST(:SON AS VARCHAR(30)))) THEN
          SERBEST = 1;
    IF (SERBEST = 1) THEN
      IN AUTONOMOUS TRANSACTION DO
      BEGIN
        UPDATE TANIMLAR SET FATURA_NO = :SON - 1
          WHERE ID = (SELECT MIN(ID) FROM TANIMLAR) AND FATURA_NO = :SON;
        VERILDI = ROW_COUNT;
      END
    SON = SON - 1;
  END
  WHEN ANY DO
    EXIT;
END^

CREATE OR ALTER TRIGGER FATURA_NO_GERI_VER
ACTIVE ON TRANSACTION ROLLBACK POSITION 0
AS
BEGIN
  EXECUTE PROCEDURE FATURA_NUMARALARINI_GERI_VER (0);
END^

CREATE OR ALTER TRIGGER FATURA_NO_KAYITTA_GERI_VER
ACTIVE ON TRANSACTION COMMIT POSITION 0
AS
BEGIN
  EXECUTE PROCEDURE FATURA_NUMARALARINI_GERI_VER (1);
END^

/* The counter never goes back over a number an invoice carries: the next
   invoices would repeat it. */
CREATE OR ALTER TRIGGER TANIMLAR_BU FOR TANIMLAR
ACTIVE BEFORE UPDATE POSITION 0
AS
DECLARE VARIABLE KULLANILAN INTEGER;
BEGIN
  IF (COALESCE(NEW.FATURA_NO, 0) < COALESCE(OLD.FATURA_NO, 0)) THEN
  BEGIN
    SELECT MAX(N) FROM (
        SELECT CAST(CASE WHEN TRIM(EVRAK_NO) SIMILAR TO '[0-9]{1,9}' THEN TRIM(EVRAK_NO) END
                    AS INTEGER) AS N
          FROM SATIS_FATURASI_UST)
      WHERE N > COALESCE(NEW.FATURA_NO, 0) AND N <= OLD.FATURA_NO
      INTO :KULLANILAN;
    IF (KULLANILAN IS NOT NULL) THEN
      EXCEPTION FATURA_NO_KULLANIMDA 'Fatura No ' || COALESCE(NEW.FATURA_NO, 0)
        || ' olamaz: ' || KULLANILAN || ' numaralı fatura kayıtlı, sayaç onun altına indirilemez.';
  END
END^
SET TERM ; ^

/* ---------------------------------------------- SATIS_FATURASI_UST triggers */

/* Kept after the line table, which the totals read. The totals are always
   recomputed because the screen writes back the values it last read. The
   account data is copied only when the account reference is set or changed,
   never on the no-op updates the line trigger makes, so typed corrections
   survive. A new header without a number takes the next one (FATURA_NO_AL).
   The term in days and the due date follow each other: a term (or a new
   date under a term) sets the due date, a due date typed sets the term. */
SET TERM ^ ;
CREATE OR ALTER TRIGGER SATIS_FATURASI_UST_BIU FOR SATIS_FATURASI_UST
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
DECLARE VARIABLE KOPYALA SMALLINT = 0;
DECLARE VARIABLE C_KODU VARCHAR(30);
DECLARE VARIABLE C_UNVANI VARCHAR(150);
DECLARE VARIABLE C_ADRES_1 VARCHAR(100);
DECLARE VARIABLE C_ADRES_2 VARCHAR(100);
DECLARE VARIABLE C_VERGI_DAIRESI VARCHAR(50);
DECLARE VARIABLE C_VERGI_NO VARCHAR(20);
DECLARE VARIABLE SON_NO INTEGER;
BEGIN
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.CARI_KART_ID IS NOT NULL) THEN
      KOPYALA = 1;

    IF (NEW.TARIH IS NULL) THEN
      NEW.TARIH = CURRENT_DATE;

    IF (NEW.EVRAK_NO IS NULL OR TRIM(NEW.EVRAK_NO) = '') THEN
    BEGIN
      EXECUTE PROCEDURE FATURA_NO_AL RETURNING_VALUES :SON_NO;
      NEW.EVRAK_NO = SON_NO;
    END
  END
  ELSE IF (NEW.CARI_KART_ID IS DISTINCT FROM OLD.CARI_KART_ID
           AND NEW.CARI_KART_ID IS NOT NULL) THEN
    KOPYALA = 1;

  /* Said in words before the unique index refuses it in the engine's. */
  IF (NULLIF(TRIM(NEW.EVRAK_NO), '') IS NOT NULL
      AND (INSERTING OR NEW.EVRAK_NO IS DISTINCT FROM OLD.EVRAK_NO)
      AND EXISTS (SELECT 1 FROM SATIS_FATURASI_UST
                  WHERE NULLIF(TRIM(EVRAK_NO), '') = TRIM(NEW.EVRAK_NO) AND ID <> NEW.ID)) THEN
    EXCEPTION FATURA_NO_KULLANIMDA 'Fatura No ' || TRIM(NEW.EVRAK_NO)
      || ' başka bir faturada kullanılıyor; başka bir numara yazın.';

  IF (INSERTING OR NEW.VADE IS DISTINCT FROM OLD.VADE OR NEW.TARIH IS DISTINCT FROM OLD.TARIH) THEN
  BEGIN
    IF (NEW.VADE IS NOT NULL AND NEW.TARIH IS NOT NULL) THEN
      NEW.VADE_TARIHI = NEW.TARIH + NEW.VADE;
    ELSE IF (INSERTING AND NEW.VADE_TARIHI IS NOT NULL AND NEW.TARIH IS NOT NULL) THEN
      NEW.VADE = NEW.VADE_TARIHI - NEW.TARIH;
  END
  ELSE IF (NEW.VADE_TARIHI IS DISTINCT FROM OLD.VADE_TARIHI) THEN
    NEW.VADE = NEW.VADE_TARIHI - NEW.TARIH;

  IF (KOPYALA = 1) THEN
    FOR SELECT CARI_KODU, UNVANI, ADRES_1, ADRES_2, VERGI_DAIRESI, VERGI_NO
          FROM CARI_KART
          WHERE ID = NEW.CARI_KART_ID
          INTO :C_KODU, :C_UNVANI, :C_ADRES_1, :C_ADRES_2,
               :C_VERGI_DAIRESI, :C_VERGI_NO
    DO
    BEGIN
      NEW.CARI_KODU = C_KODU;
      NEW.UNVANI = C_UNVANI;
      NEW.ADRES_1 = C_ADRES_1;
      NEW.ADRES_2 = C_ADRES_2;
      NEW.VERGI_DAIRESI = C_VERGI_DAIRESI;
      NEW.VERGI_NO = C_VERGI_NO;
    END

  SELECT ROUND_MONEY(COALESCE(SUM(TUTAR), 0)),
         ROUND_MONEY(COALESCE(SUM(INDIRIM_TUTARI), 0)),
         ROUND_MONEY(COALESCE(SUM(KDV_TUTARI), 0)),
         ROUND_MONEY(COALESCE(SUM(KDVLI_MATRAH), 0))
    FROM SATIS_FATURASI_ALT
    WHERE FATURA_ID = NEW.ID
    INTO NEW.ARA_TOPLAM, NEW.ISKONTO_TOPLAM, NEW.KDV_TOPLAM, NEW.GENEL_TOPLAM;
END^
SET TERM ; ^

/* ------------------------------------------------------- template content */

INSERT INTO TANIMLAR (ID, FATURA_NO)
  VALUES (GEN_ID(GEN_TANIMLAR_ID, 1), 0);

INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME)
  VALUES (GEN_ID(GEN_CARI_GRUP_ID, 1), -1, 'CARİ HESAPLAR');

COMMIT;
