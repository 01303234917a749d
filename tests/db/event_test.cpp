/*
 * Checks db::EventListener against one company file through two connections: one only listens for
 * three event names, and the other writes and commits in tr. Each received name is recorded,
 * together with a flag that stays true only while every delivery runs on the application's main
 * thread. The tests cover delivery after commit, silence after a rollback or for a name in another
 * letter case, stopping and restarting, and cancelling on disconnect.
 */
#include <gtest/gtest.h>

#include <QThread>

#include "EventLoop.h"
#include "Sql.h"
#include "TestDatabases.h"
#include "db/EventListener.h"

using namespace ortelan;

class EventTest : public ::testing::Test {
  protected:
    test::TestDatabases dbs;
    QString path = dbs.newCompany();
    std::unique_ptr<db::Database> listening = test::TestDatabases::connect(path);
    std::unique_ptr<db::Database> writing = test::TestDatabases::connect(path);
    db::Transaction tr{writing.get()};
    db::EventListener listener{listening.get(),
                               {"C_GRUP_DEGISTI", "C_HAREKET_DEGISTI", "CARIKARTDEGISTI"}};
    QStringList received;
    bool onGuiThread = true;

    void SetUp() override {
        QObject::connect(&listener, &db::EventListener::eventReceived, [this](const QString& name) {
            received << name;
            onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
        });
        // Each test writes only after the listener reports that it is listening.
        listener.start();
        ASSERT_TRUE(test::waitUntil([&] { return listener.isListening(); }));
    }
};

TEST_F(EventTest, EventsArriveAfterCommitOnTheGuiThread) {
    // A CARI_GRUP insert is expected to post C_GRUP_DEGISTI, but only once tr commits.
    test::exec(tr, "INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (500, -1, 'X')");
    test::settle();
    EXPECT_TRUE(received.isEmpty()) << "nothing before commit";

    tr.commit();
    ASSERT_TRUE(test::waitUntil([&] { return received.contains("C_GRUP_DEGISTI"); }));
    EXPECT_TRUE(onGuiThread);

    // Re-queued after delivery: a second change arrives too.
    received.clear();
    test::exec(tr, "INSERT INTO CARI_KART (ID, CARI_KODU) VALUES (500, 'K1')");
    tr.commit();
    ASSERT_TRUE(test::waitUntil([&] { return received.contains("CARIKARTDEGISTI"); }));
    // A change to CARI_KART alone must not bring the group event again.
    EXPECT_FALSE(received.contains("C_GRUP_DEGISTI"));
}

TEST_F(EventTest, RollbackAndOtherLetterCaseDeliverNothing) {
    test::exec(tr, "INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (501, -1, 'Y')");
    tr.rollback();
    // The name is posted in lower case and committed, while the listener registered it in upper
    // case, so nothing must arrive.
    test::exec(tr, "EXECUTE BLOCK AS BEGIN POST_EVENT 'c_grup_degisti'; END");
    tr.commit();
    test::settle();
    EXPECT_TRUE(received.isEmpty()) << qPrintable(received.join(","));
}

TEST_F(EventTest, StoppedListenerHearsNothingAndCanStartAgain) {
    listener.stop();
    test::exec(tr, "INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (502, -1, 'Z')");
    tr.commit();
    test::settle();
    EXPECT_TRUE(received.isEmpty());

    listener.start();
    ASSERT_TRUE(test::waitUntil([&] { return listener.isListening(); }));
    test::exec(tr, "UPDATE CARI_GRUP SET PR_NAME = 'Z2' WHERE PR_ID = 502");
    tr.commit();
    // The group update after the restart must bring exactly one event, and nothing from the change
    // committed while the listener was stopped.
    EXPECT_TRUE(test::waitUntil([&] { return received == QStringList{"C_GRUP_DEGISTI"}; }))
        << qPrintable(received.join(","));
}

TEST_F(EventTest, DisconnectCancelsTheListener) {
    listening->disconnect();
    EXPECT_FALSE(listener.isActive());
}
