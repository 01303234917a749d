/*
 * Drives the user registry screen through its commands against a test registry and checks what
 * reaches the database, not only what the screen shows. The helpers read rows back through
 * `committed`, so a row the screen has only posted does not count, and they type into the screen's
 * property editors. Every test follows the order a user would: a command (Add, Change, Delete,
 * Close), then typing, then Ok or Cancel. Passwords are checked through the hash helpers: the
 * tests assert that a stored hash matches a password instead of comparing stored text.
 */
#include <QTabWidget>

#include "AdminTest.h"
#include "EventLoop.h"
#include "admin/TFrm_Kullanici.h"
#include "data/PasswordHash.h"

using namespace ortelan;
using admin::TFrm_Kullanici;
using Command = admin::RegistryScreen::Command;
using State = admin::RegistryScreen::State;

class UsersTest : public test::AdminTest {
  protected:
    // Returns the SIFRE held for the row whose KULLANICI_ADI is exactly `name`. This is a hash, or
    // plain text for a legacy row, and it is read outside the screen's dataset.
    QString storedPassword(const QString& name) const {
        return committed("SELECT SIFRE FROM KULLANICI WHERE KULLANICI_ADI = '" + name + "'")
            .toString();
    }
    // The registry starts with one user, "1", so this is 1 before any save and 2 after one added
    // user is committed.
    int committedUsers() const { return committed("SELECT COUNT(*) FROM KULLANICI").toInt(); }
    // Reads what the SIFRE editor holds at this moment, which is what Ok would save, not the
    // stored value.
    static QString typedPassword(TFrm_Kullanici& screen) {
        return qobject_cast<QLineEdit*>(screen.properties()->editor("SIFRE"))->text();
    }
    // Adds a user through the screen and saves it.
    static void addUser(TFrm_Kullanici& screen, const QString& name, const QString& password) {
        // Nothing here checks that the save succeeded, so callers assert the count afterwards.
        run(screen, Command::Add);
        type(screen, "KULLANICI_ADI", name);
        type(screen, "SIFRE", password);
        run(screen, Command::Ok);
    }
};

// Every save path stores a hash; the screen never shows a password back, and an empty
// password line keeps the one the user has.
TEST_F(UsersTest, PasswordsAreStoredHashedAndAnEmptyLineKeepsThem) {
    // A fresh screen is browsing: the property editors and Ok stay disabled until Add or Change.
    TFrm_Kullanici screen(registry);
    EXPECT_EQ(screen.windowTitle(), "Kullanıcı Bilgisi");
    EXPECT_EQ(screen.tabs()->tabText(0), "Kullanıcı Listesi");
    EXPECT_EQ(screen.tabs()->tabText(1), "Kullanıcı Tanımları");
    EXPECT_FALSE(screen.properties()->isEnabled());
    EXPECT_FALSE(screen.command(Command::Ok)->isEnabled());

    // Add switches to the second tab and unlocks the editors.
    run(screen, Command::Add);
    EXPECT_EQ(screen.state(), State::Adding);
    EXPECT_EQ(screen.tabs()->currentIndex(), 1);
    EXPECT_TRUE(screen.properties()->isEnabled());
    EXPECT_FALSE(screen.list()->isEnabled()) << "the list cannot move under the row being typed";
    // The count reads committed rows, so it stays at the single seeded user while the new row is
    // only posted.
    EXPECT_EQ(committedUsers(), 1) << "the new row is posted, not committed";
    type(screen, "KULLANICI_ADI", "Ayşe");
    type(screen, "SIFRE", "Gizli-1");
    run(screen, Command::Ok);
    EXPECT_EQ(screen.state(), State::Browsing);
    EXPECT_EQ(screen.tabs()->currentIndex(), 0);
    // The first hash is kept so that the rename below can show it was not recomputed.
    const QString first = storedPassword("Ayşe");
    EXPECT_TRUE(data::isPasswordHash(first)) << qPrintable(first);
    EXPECT_TRUE(data::checkPassword(first, "Gizli-1").matches);
    EXPECT_EQ(registry.Tbl_Kullanici.value("KULLANICI_ADI").toString(), "Ayşe")
        << "the list stays on the saved user";
    // The SIFRE grid column is rendered through the same cell formatter the list uses, so the
    // check sees the displayed mask rather than the hash.
    const ui::GridColumn& shown = screen.list()->column(screen.list()->columnOfField("SIFRE"));
    EXPECT_EQ(ui::cellText(shown, registry.Tbl_Kullanici.value("SIFRE")), "●●●●●●");

    // Change opens with an empty password line. Saving a rename with that empty line leaves the
    // stored string byte for byte the same, as the equality below checks.
    run(screen, Command::Change);
    EXPECT_TRUE(typedPassword(screen).isEmpty()) << "never the stored hash";
    type(screen, "KULLANICI_ADI", "Ayşe Kaya");
    run(screen, Command::Ok);
    EXPECT_EQ(storedPassword("Ayşe Kaya"), first) << "an empty line keeps the password";

    // Typing a new password replaces the hash: the new one matches "Yeni-2" and no longer matches
    // "Gizli-1".
    run(screen, Command::Change);
    type(screen, "SIFRE", "Yeni-2");
    EXPECT_FALSE(typedPassword(screen).isEmpty());
    run(screen, Command::Ok);
    const QString second = storedPassword("Ayşe Kaya");
    EXPECT_TRUE(data::checkPassword(second, "Yeni-2").matches);
    EXPECT_FALSE(data::checkPassword(second, "Gizli-1").matches);
    // After Ok the editor is emptied, so a later Change cannot resave what was typed here.
    EXPECT_TRUE(typedPassword(screen).isEmpty()) << "nothing typed stays behind";

    // The new user logs in with the password typed here.
    EXPECT_EQ(registry.checkLogin("DEMO", "Ayşe Kaya", "Yeni-2"),
              data::Frm_DataModule_Firma::Login::Accepted);
}

// A password an older registry kept as typed still opens one login, is hashed by it, and
// is hashed as well by the first save here that keeps it.
TEST_F(UsersTest, LegacyPlainPasswordsLogInAndAreHashedByEverySave) {
    using Login = data::Frm_DataModule_Firma::Login;
    // Writes plain text directly into the registry, bypassing the screen, to produce a row as an
    // older registry would hold it.
    registrySql("UPDATE KULLANICI SET SIFRE = 'eski' WHERE KULLANICI_ADI = '1'");
    registrySql(
        "INSERT INTO KULLANICI (ID, KULLANICI_ADI, SIFRE) VALUES (GEN_ID(GEN_FIRMA_TANIM_ID, 1), "
        "'iki', 'Düz')");
    // The login check accepts the plain text as it stands.
    ASSERT_EQ(registry.checkLogin("DEMO", "1", "eski"), Login::Accepted);
    // Called with the password that was just accepted, this replaces the plain text with its hash.
    // The next login still succeeds, now against the hash.
    registry.storeHashIfLegacy("eski");
    EXPECT_TRUE(data::isPasswordHash(storedPassword("1")));
    EXPECT_EQ(registry.checkLogin("DEMO", "1", "eski"), Login::Accepted);

    // Renaming "iki" with the password line left empty keeps "Düz", but the save stores it hashed,
    // so the new name logs in with the old password.
    TFrm_Kullanici screen(registry);
    ASSERT_TRUE(registry.Tbl_Kullanici.locate("KULLANICI_ADI", "iki"));
    run(screen, Command::Change);
    type(screen, "KULLANICI_ADI", "üç");
    run(screen, Command::Ok);
    const QString stored = storedPassword("üç");
    EXPECT_TRUE(data::isPasswordHash(stored)) << qPrintable(stored);
    EXPECT_EQ(registry.checkLogin("DEMO", "üç", "Düz"), Login::Accepted);
}

TEST_F(UsersTest, TamamRefusesEmptyAndTakenNamesAndCommitsNothing) {
    TFrm_Kullanici screen(registry);
    // Each case leaves one required value empty or reuses the seeded name "1". The expected texts
    // are compared exactly, including the double space.
    const struct {
        const char* name;
        QString user, password, message;
    } cases[] = {
        {"no name", "", "x", "Kullanıcı Adı ve Şifre  Boş Bırakılamaz"},
        {"no password", "yeni", "", "Kullanıcı Adı ve Şifre  Boş Bırakılamaz"},
        {"a name that exists", "1", "x", "Bu kullanıcı adı zaten kayıtlı."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the recorder first makes the size check count only this case's message.
        messages.shown.clear();
        run(screen, Command::Add);
        type(screen, "KULLANICI_ADI", c.user);
        type(screen, "SIFRE", c.password);
        // A refused Ok leaves the screen in Adding with the typed name still in the row, and it
        // commits nothing.
        run(screen, Command::Ok);
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.lastText(), c.message);
        EXPECT_EQ(screen.state(), State::Adding) << "the tab stays open for correction";
        EXPECT_EQ(registry.Tbl_Kullanici.value("KULLANICI_ADI").toString(), c.user)
            << "what was typed stays";
        EXPECT_EQ(committedUsers(), 1);
        // Cancel drops the posted row, so the dataset is back to the one committed user before the
        // next case.
        run(screen, Command::Cancel);
        EXPECT_EQ(registry.Tbl_Kullanici.rowCount(), 1) << "İptal removes the added row";
    }
    // Changing a user may keep the name it has.
    run(screen, Command::Change);
    // Only the password changes, so the name "1" meets itself in the uniqueness check. Ok is
    // accepted and the new hash is stored.
    type(screen, "SIFRE", "başka");
    run(screen, Command::Ok);
    EXPECT_EQ(screen.state(), State::Browsing);
    EXPECT_TRUE(data::checkPassword(storedPassword("1"), "başka").matches);
}

TEST_F(UsersTest, DeletionIsCommittedAfterItsConfirmationAndTheLastLoginStays) {
    {
        // The braces destroy this screen before the second one is built on the same registry.
        TFrm_Kullanici screen(registry);
        addUser(screen, "ikinci", "2");
        ASSERT_EQ(committedUsers(), 2);

        // The queued No answers the confirmation, and nothing is deleted.
        messages.answers = {ui::Answer::No};
        run(screen, Command::Delete);
        EXPECT_EQ(messages.lastText(), "Kullanıcı kaydını silmek istiyor musunuz ?");
        EXPECT_EQ(messages.shown.last().caption, "Bilgi");
        EXPECT_EQ(messages.shown.last().icon, ui::MessageIcon::Warning);
        EXPECT_EQ(committedUsers(), 2);

        run(screen, Command::Delete);  // answered Yes
        EXPECT_EQ(committedUsers(), 1) << "committed at once";
        EXPECT_EQ(
            committed("SELECT COUNT(*) FROM KULLANICI WHERE KULLANICI_ADI = 'ikinci'").toInt(), 0);
    }
    // A user without a password cannot log in: it does not count as a login that remains.
    registrySql(
        "INSERT INTO KULLANICI (ID, KULLANICI_ADI) VALUES (GEN_ID(GEN_FIRMA_TANIM_ID, 1), "
        "'şifresiz')");
    // With "ikinci" gone, the only other row has no password. Deleting "1" is confirmed first and
    // then refused, which is two messages.
    TFrm_Kullanici screen(registry);
    ASSERT_TRUE(registry.Tbl_Kullanici.locate("KULLANICI_ADI", "1"));
    messages.shown.clear();
    run(screen, Command::Delete);
    ASSERT_EQ(messages.shown.size(), 2) << "asked first, then refused";
    EXPECT_EQ(messages.lastText(), "Programa girebilecek son kullanıcı silinemez.");
    EXPECT_EQ(committedUsers(), 2);
    // Deleting the passwordless row is allowed because "1" still logs in: the count goes from 2 to
    // 1.
    ASSERT_TRUE(registry.Tbl_Kullanici.locate("KULLANICI_ADI", "şifresiz"));
    run(screen, Command::Delete);
    EXPECT_EQ(committedUsers(), 1) << "a user who cannot log in may go";
}

// Two workstations deleting the last two users at once: while the other's delete is not
// committed, this one's is refused as a row in use; once it is, this one is the last.
TEST_F(UsersTest, TwoWorkstationsCannotDeleteTheLastTwoUsers) {
    TFrm_Kullanici screen(registry);
    addUser(screen, "ikinci", "2");
    // A second connection opens a transaction that deletes "ikinci" and leaves it uncommitted, so
    // that row stays in use there.
    auto other = test::TestDatabases::connect(data::settings::registryPath(dbs.folder()));
    db::Transaction elsewhere(other.get());
    test::exec(elsewhere, "DELETE FROM KULLANICI WHERE KULLANICI_ADI = 'ikinci'");

    ASSERT_TRUE(registry.Tbl_Kullanici.locate("KULLANICI_ADI", "1"));
    messages.shown.clear();
    // The refusal is awaited through the event loop until both the question and the refusal have
    // been recorded. Neither delete has reached the committed rows.
    run(screen, Command::Delete);
    ASSERT_TRUE(test::waitUntil([&] { return messages.shown.size() == 2; }));
    EXPECT_TRUE(messages.lastText().contains("başka bir iş istasyonunda"))
        << qPrintable(messages.lastText());
    EXPECT_EQ(committedUsers(), 2);

    // After the other side commits, "1" is the last user who can log in, so the same delete now
    // gets the last-user refusal. Only "1" remains.
    elsewhere.commit();
    messages.shown.clear();
    run(screen, Command::Delete);
    EXPECT_EQ(messages.lastText(), "Programa girebilecek son kullanıcı silinemez.");
    EXPECT_EQ(committedUsers(), 1);
    EXPECT_EQ(committed("SELECT KULLANICI_ADI FROM KULLANICI").toString(), "1");
}

// "Kapat" never leaves an edit pending: No drops it, Yes saves it as "Tamam" does.
TEST_F(UsersTest, KapatWhileAddingAsksAndNeverCommitsAnEmptyUser) {
    {
        // The screen is shown so that the visibility checks after Close mean something.
        TFrm_Kullanici screen(registry);
        screen.show();
        run(screen, Command::Add);
        // Yes validates the way Ok does. With both fields empty it shows the empty-field message,
        // and the screen stays open in Adding.
        messages.answers = {ui::Answer::Yes};
        run(screen, Command::Close);
        ASSERT_EQ(messages.shown.size(), 2);
        EXPECT_EQ(messages.shown[0].text, "Yaptığınız değişiklikleri kaydetmek istiyor musunuz?");
        EXPECT_EQ(messages.shown[0].caption, "Onay");
        EXPECT_EQ(messages.shown[0].buttons, ui::MessageButtons::YesNo);
        EXPECT_EQ(messages.shown[1].text, "Kullanıcı Adı ve Şifre  Boş Bırakılamaz")
            << "Yes checks as Tamam does";
        EXPECT_TRUE(screen.isVisible());
        EXPECT_EQ(screen.state(), State::Adding);

        // No drops the pending row and closes the screen.
        messages.answers = {ui::Answer::No};
        run(screen, Command::Close);
        EXPECT_FALSE(screen.isVisible());
    }
    // Nothing was committed, and closing the screen closed its dataset as well.
    EXPECT_EQ(committedUsers(), 1);
    EXPECT_EQ(registry.Tbl_Kullanici.isOpen(), false) << "closing closes the list";

    // With both fields filled, Yes saves through the same path as Ok, and the screen closes.
    TFrm_Kullanici screen(registry);
    screen.show();
    run(screen, Command::Add);
    type(screen, "KULLANICI_ADI", "kapat");
    type(screen, "SIFRE", "k");
    messages.answers = {ui::Answer::Yes};
    run(screen, Command::Close);
    EXPECT_FALSE(screen.isVisible());
    EXPECT_TRUE(data::checkPassword(storedPassword("kapat"), "k").matches);
}

TEST_F(UsersTest, EmptyListMessagesAndNoWayOutWithoutAUser) {
    // Emptying the registry leaves Change and Delete nothing to act on: each one answers with its
    // own message.
    registrySql("DELETE FROM KULLANICI");
    TFrm_Kullanici screen(registry);
    screen.show();
    run(screen, Command::Change);
    EXPECT_EQ(messages.lastText(), "Değiştirilecek kullanici kaydı bulunamadı !");
    EXPECT_EQ(messages.shown.last().caption, "Bilgi");
    run(screen, Command::Delete);
    EXPECT_EQ(messages.lastText(), "Silinecek kullanıcı kaydı bulunamadı !");
    // With no user at all, Close is refused with a message, and so are Esc and the window's close
    // request.
    run(screen, Command::Close);
    EXPECT_EQ(messages.lastText(), "Kullanıcı ekleyiniz");
    EXPECT_TRUE(screen.isVisible());
    QTest::keyClick(&screen, Qt::Key_Escape);
    EXPECT_TRUE(screen.isVisible()) << "Esc does not close it";
    screen.close();
    EXPECT_TRUE(screen.isVisible()) << "nor the window's close button";
}
