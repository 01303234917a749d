// The report designer and the template launcher, driven through their widgets: the mouse
// and the keys on the design, the property panel, the data tree, the commands; templates
// written to real files and read back, data from a real company database.

#include <gtest/gtest.h>
#include <sys/fsuid.h>

#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>

#include "ModalSteps.h"
#include "RecordingServices.h"
#include "ReportTesting.h"
#include "reports/DesignScene.h"
#include "reports/Frm_DataModule_Rapor.h"
#include "reports/ReportDesigner.h"
#include "reports/RichTextDialog.h"
#include "reports/TFRMTANIMLIRAPOR.h"

using namespace ortelan;
using reports::ObjectKind;
using reports::ObjectRef;
using reports::ReportDesigner;
using reports::ReportTemplate;
using test::AccountsWithMovements;
using Command = ReportDesigner::Command;

namespace {

// Gives empty bytes when the file cannot be opened, so a missing .bak compares as empty instead of
// failing here.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ASSERT returns only from this helper; the calling test goes on after a failed open.
void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The view's point over a millimetre point of a band.
QPoint onView(ReportDesigner& d, int band, QPointF mm) {
    // Adds the millimetre offset to the band's scene origin and maps the result to view pixels, so
    // scene units are millimetres.
    return d.view()->mapFromScene(d.scene()->bandOrigin(band) + mm);
}

// A mouse drag on the design, as the user makes it: down, a few moves, up.
void drag(ReportDesigner& d, QPoint from, QPoint to) {
    // The moves are built by hand with LeftButton in their button state, so the view sees a drag
    // in progress; the fourth step lands exactly on `to` before the release.
    QWidget* viewport = d.view()->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step) {
        // Steps at a quarter, half, three quarters and all of the way: from (0, 0) to (20, 8) the
        // moves go to (5, 2), (10, 4), (15, 6) and (20, 8).
        const QPointF at = from + (to - from) * (step / 4.0);
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
}

// The data tree's item that stands for `text` ("[Ds.\"FIELD\"]"), if there is one.
QModelIndex treeItem(ReportDesigner& d, const QString& text) {
    // Searches the whole tree recursively, starting at its first top-level item, for an exact
    // match on the insert role and keeps the first hit; an invalid index means that the tree does
    // not offer the text.
    QAbstractItemModel* model = d.dataTree()->model();
    const QModelIndexList found = model->match(model->index(0, 0), reports::DataTree::kInsertRole,
                                               text, 1, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? QModelIndex() : found.first();
}

// An item of the data tree dragged onto the design.
void dropItem(ReportDesigner& d, const QString& text, QPoint at) {
    const QModelIndex item = treeItem(d, text);
    ASSERT_TRUE(item.isValid()) << text.toStdString();
    // mimeData hands the new object to the caller, so the unique_ptr frees it after the drop.
    std::unique_ptr<QMimeData> mime(d.dataTree()->model()->mimeData({item}));
    ASSERT_TRUE(mime);
    QWidget* viewport = d.view()->viewport();
    // Enter, move and drop are sent in the order that a real drag delivers them, and all three
    // share one mime object, which stays alive until the drop has been handled.
    QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drop);
}

// For a while this thread works on files as an ordinary user would, so a folder without
// write permission refuses it even when the tests run as root.
class ActingAsNobody {
  public:
    // setfsuid returns the filesystem uid that was in force before; it is kept so that the
    // destructor can restore it. Only filesystem permission checks change, not the thread's other
    // ids.
    ActingAsNobody() : was_(setfsuid(65534)) {}
    ~ActingAsNobody() { setfsuid(uid_t(was_)); }

  private:
    int was_;
};

// Each test gets a new temporary folder, removed with the fixture, and a recorder whose shown list
// and lastText hold the messages that the code under test put up.
class DesignerTest : public ::testing::Test {
  protected:
    // A path inside the test's temporary folder.
    QString file(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    test::RecordingMessages messages;
};

}  // namespace

TEST_F(DesignerTest, EditsUndoAndRedoAndTheSavedFileReadsBackTheSame) {
    const QString path = file(QStringLiteral("Yeni.fr3"));
    // A new template, the path it will be saved to and an empty access; show makes the view real
    // for the mouse and key events below.
    ReportDesigner d(reports::newReportTemplate(QStringLiteral("Yeni.fr3")), path, {});
    d.show();
    const ReportTemplate& report = d.document().report();
    EXPECT_EQ(report.page.size, QSizeF(210, 297));
    EXPECT_EQ(report.page.margins, QMarginsF(10, 10, 10, 10));
    EXPECT_EQ(report.page.font.family(), QStringLiteral("Arial"));
    EXPECT_EQ(report.page.font.pointSizeF(), 10);

    // Adds the band by its caption; the inserted text object becomes the selection, band 0 and
    // object 0.
    d.bandCommand(QStringLiteral("Sayfa Başlığı"))->trigger();
    d.insertCommand(ObjectKind::Text)->trigger();
    ASSERT_EQ(report.bands.size(), 1u);
    ASSERT_EQ(report.bands[0].objects.size(), 1u);
    EXPECT_EQ(d.document().selection(), (reports::Selection{{0, 0}}));
    // Copies of the report taken after each stage, for comparison after undo and redo.
    const ReportTemplate added = report;

    // Dragged by the mouse, then nudged with the keys: one step to undo.
    drag(d, onView(d, 0, {5, 2.5}), onView(d, 0, {25, 4.5}));
    QTest::keyClick(d.view(), Qt::Key_Right);
    QTest::keyClick(d.view(), Qt::Key_Down, Qt::ControlModifier);
    const reports::ReportObject& text = report.bands[0].objects[0];
    EXPECT_DOUBLE_EQ(text.x, 21);  // 20 mm on the 1 mm grid, then one step
    EXPECT_DOUBLE_EQ(text.y, 2.1);
    // Three entries: the band, the object, and one move that holds the drag and both key nudges.
    // The numbers show a plain arrow moving 1 mm and Ctrl+arrow 0.1 mm: y goes from 2 to 2.1.
    EXPECT_EQ(d.document().undoStack().count(), 3);
    const ReportTemplate moved = report;

    // Each entered property is its own undo step, as the three undos below show by landing on
    // `added`.
    d.properties()->enter(QStringLiteral("Kalın"), true);
    d.properties()->enter(QStringLiteral("Metin"), QStringLiteral("CARİ HESAP EKSTRESİ"));
    EXPECT_TRUE(text.font.bold());
    const ReportTemplate edited = report;

    // Three undos take back both property edits and the merged move.
    for (int i = 0; i < 3; ++i) d.command(Command::Undo)->trigger();
    EXPECT_TRUE(report == added);
    EXPECT_EQ(d.properties()->value(QStringLiteral("Sol")), 0.0) << "the panel follows";
    d.command(Command::Redo)->trigger();
    EXPECT_TRUE(report == moved);
    for (int i = 0; i < 2; ++i) d.command(Command::Redo)->trigger();
    EXPECT_TRUE(report == edited);
    // Redo is disabled once every step has been redone.
    EXPECT_FALSE(d.command(Command::Redo)->isEnabled());

    // Edits mark the window modified; a save clears the mark, shows no message and writes a file
    // that loads back equal to the document.
    EXPECT_TRUE(d.isWindowModified());
    d.command(Command::Save)->trigger();
    EXPECT_FALSE(d.isWindowModified());
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.lastText().toStdString();
    EXPECT_TRUE(reports::loadTemplate(path) == report);

    // Saved again: the file before is kept beside it, once.
    d.properties()->enter(QStringLiteral("Yazı Boyutu"), 14);
    // `before` is the file as the first save wrote it; the second save must move exactly those
    // bytes to .bak and leave no other file in the folder.
    const QByteArray before = contents(path);
    d.command(Command::Save)->trigger();
    EXPECT_EQ(contents(path + QStringLiteral(".bak")), before);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
              (QStringList{"Yeni.fr3", "Yeni.fr3.bak"}));
}

// The handle of the selected object is the one caught, even where a later object lies over
// it (a title's foot under the date below it).
TEST_F(DesignerTest, AHandleUnderANeighbourStillResizes) {
    // No path and an empty access: this design is never saved.
    ReportDesigner d(reports::newReportTemplate(QStringLiteral("Yeni.fr3")), {}, {});
    d.show();
    d.bandCommand(QStringLiteral("Sayfa Başlığı"))->trigger();
    d.insertObject(ObjectKind::Text, {20, 0});  // 40 x 5
    d.insertObject(ObjectKind::Text, {20, 5});  // right under it
    // A click inside the first object, which lies from y 0 to 5, selects it.
    QTest::mouseClick(d.view()->viewport(), Qt::LeftButton, {}, onView(d, 0, {30, 2}));
    ASSERT_EQ(d.document().selection(), (reports::Selection{{0, 0}}));
    // Pulls the bottom edge down 3 mm at its middle (x 40), where the second object also starts:
    // the height goes from 5 to 8 and the neighbour's y stays 5.
    drag(d, onView(d, 0, {40, 5}), onView(d, 0, {40, 8}));  // the foot's handle
    const auto& objects = d.document().report().bands[0].objects;
    EXPECT_DOUBLE_EQ(objects[0].h, 8);
    EXPECT_DOUBLE_EQ(objects[1].y, 5) << "the neighbour stays";
    // Band, two inserts and the resize; the selecting click adds no step.
    EXPECT_EQ(d.document().undoStack().count(), 4);
}

// Two objects caught by a rubber band, the one clicked last the anchor: each tool moves or
// sizes the other against it.
TEST_F(DesignerTest, AlignAndSameSizeMeasureAgainstTheObjectClickedLast) {
    ReportDesigner d(reports::newReportTemplate(QStringLiteral("Yeni.fr3")), {}, {});
    d.show();
    d.bandCommand(QStringLiteral("Rapor Başlığı"))->trigger();
    // The new band is what the panel edits now; 40 mm of height gives room for both rectangles.
    d.properties()->enter(QStringLiteral("Yükseklik"), 40);
    for (const QPointF at : {QPointF(10, 5), QPointF(60, 20)})
        d.insertObject(ObjectKind::Rect, at);               // 40 x 10 each
    d.properties()->enter(QStringLiteral("Genişlik"), 20);  // the second: 20 x 10 at (60, 20)
    // A rubber band from an empty corner catches both objects.
    drag(d, onView(d, 0, {1, 1}), onView(d, 0, {110, 35}));
    ASSERT_EQ(d.document().selection(), (reports::Selection{{0, 0}, {0, 1}}));
    // A Ctrl-click toggles the first object out of the selection and a second one toggles it back
    // in, which makes it the object clicked last.
    QTest::mouseClick(d.view()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      onView(d, 0, {30, 10}));  // the first, off and on again: the anchor
    QTest::mouseClick(d.view()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      onView(d, 0, {30, 10}));
    ASSERT_EQ(d.document().selection().size(), 2u);

    const ReportTemplate start = d.document().report();
    // Anchor (10, 5, 40 x 10), other (60, 20, 20 x 10): aligning right puts the other's right edge
    // at 50, so x 30; horizontal centres at 30 give x 20; vertical centres at 10 give y 5; bottom
    // at 15 with equal heights also gives y 5; SameSize changes only the width, the heights being
    // equal already.
    const struct {
        Command command;
        QRectF other;  // the second object afterwards
    } cases[] = {
        {Command::AlignLeft, {10, 20, 20, 10}},
        {Command::AlignRight, {30, 20, 20, 10}},
        {Command::AlignTop, {60, 5, 20, 10}},
        {Command::AlignBottom, {60, 5, 20, 10}},
        {Command::AlignHorizontalCenters, {20, 20, 20, 10}},
        {Command::AlignVerticalCenters, {60, 5, 20, 10}},
        {Command::SameWidth, {60, 20, 40, 10}},
        {Command::SameSize, {60, 20, 40, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(d.command(c.command)->text().toStdString());
        d.command(c.command)->trigger();
        const reports::ReportObject& anchor = d.document().report().bands[0].objects[0];
        const reports::ReportObject& other = d.document().report().bands[0].objects[1];
        // The anchor never moves or resizes, whatever the command.
        EXPECT_EQ(QRectF(anchor.x, anchor.y, anchor.w, anchor.h), QRectF(10, 5, 40, 10));
        EXPECT_EQ(QRectF(other.x, other.y, other.w, other.h), c.other);
        // Each case is undone and compared with the start, so every case begins from the same
        // layout.
        d.command(Command::Undo)->trigger();
        EXPECT_TRUE(d.document().report() == start);
    }
}

TEST_F(DesignerTest, AFailingSaveKeepsTheOldFileAndSaysSo) {
    const QString path = file(QStringLiteral("Cari_Ekstre.fr3"));
    // A copy of a shipped template, so the original is never touched.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORTELAN_TEMPLATE_DIR "/Cari_Ekstre.fr3"), path));
    const QByteArray old = contents(path);
    ReportDesigner d(reports::loadTemplate(path), path, {});
    d.show();
    d.scene()->setCurrentBand(0);
    // Selecting band 0 and changing its height makes the document modified, with something to
    // save.
    d.properties()->enter(QStringLiteral("Yükseklik"), 40);

    // Read and search only, with no write for anyone, so no new file can be made in the folder.
    ASSERT_TRUE(QFile::setPermissions(
        folder.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    // The probe checks whether a file can be made in the folder under the changed uid; the save is
    // tried only when the probe was refused.
    bool refused = false;
    {
        ActingAsNobody nobody;
        refused = !QFile(file(QStringLiteral("deneme"))).open(QIODevice::WriteOnly);
        if (refused) {
            EXPECT_FALSE(d.save());
        }
    }
    // Write permission comes back before any ASSERT can end the test, so the temporary folder can
    // be removed and the later save can work.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // With no refusal the failure path cannot be reached, so the test is skipped rather than
    // failed.
    if (!refused) GTEST_SKIP() << "this process may write into any folder";
    EXPECT_EQ(contents(path), old);
    // Hidden entries are listed too, so no temporary file may be left behind by the failed save.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Cari_Ekstre.fr3"});
    // Exactly one message, naming the path and saying that the old file still stands.
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Dosya yazılamadı: ") + path))
        << messages.lastText().toStdString();
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("eski hâli olduğu gibi duruyor")));
    EXPECT_TRUE(d.isWindowModified()) << "the work is still there to save";

    // Leaving asks; the save now works.
    d.reject();
    // The asserts that follow show that the designer saved on its way out: the new height is in
    // the file and the old bytes are in .bak.
    EXPECT_EQ(messages.lastText(),
              QStringLiteral("Yaptığınız değişiklikleri kaydetmek istiyor musunuz?"));
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(reports::loadTemplate(path).bands[0].height, 40);
    EXPECT_EQ(contents(path + QStringLiteral(".bak")), old);
}

// A message box takes the focus from the editor it speaks of, as a real one does.
struct MessagesTakingFocus : test::RecordingMessages {
    // Clears the focus before recording, so an editor's focus-out handling runs while the box is
    // up, as it would under a real modal box.
    ui::Answer show(QWidget* parent, const ui::Message& m) override {
        if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
        return RecordingMessages::show(parent, m);
    }
};

// A colour that is none, still in its editor when Kaydet is pressed: said once, the value
// before it shown again, and nothing saved until the user has seen it.
TEST(Designer, ARefusedColourIsSaidOnceAndStopsTheSave) {
    QTemporaryDir folder;
    MessagesTakingFocus messages;
    const QString path = folder.filePath(QStringLiteral("Renk.fr3"));
    ReportDesigner d(reports::newReportTemplate(QStringLiteral("Renk.fr3")), path, {});
    d.show();
    // Focus given with setFocus takes effect only in the active window.
    QApplication::setActiveWindow(&d);
    d.bandCommand(QStringLiteral("Sayfa Başlığı"))->trigger();
    d.insertCommand(ObjectKind::Text)->trigger();
    // The line edit inside the property editor for the gradient colour; the typed text stays
    // uncommitted until something takes it.
    auto* line = d.properties()->editor(QStringLiteral("Geçiş Rengi"))->findChild<QLineEdit*>();
    line->setFocus();
    QTest::keyClicks(line, QStringLiteral("mavi"));
    // Save has to take the text still in the editor, and it refuses it: one message, the editor
    // reset to its earlier empty value and no file written.
    d.command(Command::Save)->trigger();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("\"mavi\" bir renk değil")));
    EXPECT_EQ(line->text(), QString());
    EXPECT_FALSE(QFile::exists(path));
    // The second save finds nothing refused, writes the file and adds no message, so the refusal
    // is said only once.
    d.command(Command::Save)->trigger();
    EXPECT_TRUE(QFile::exists(path)) << "saved once nothing is refused";
    EXPECT_EQ(messages.shown.size(), 1);
}

TEST_F(DesignerTest, ADamagedTemplateOpensOnANewReportWithAMessage) {
    const QString path = file(QStringLiteral("Bozuk.fr3"));
    // The height is not a number and the band is never closed.
    write(path, "<report version=\"1\"><band kind=\"masterData\" height=\"x\"></report>");
    reports::Frm_DataModule_Rapor module;
    // The module, no second service and the folder the designer starts in.
    const reports::ReportAccess access{&module, nullptr, folder.path()};
    // The lambda runs against the designer once designTemplate shows it modally; the asserts
    // inside it see the document that the damaged file gave way to.
    test::onModal<ReportDesigner>([&](ReportDesigner& d) {
        EXPECT_TRUE(d.document().report().isEmpty());
        EXPECT_EQ(d.document().report().page.font.family(), QStringLiteral("Arial"));
        // The new report keeps the damaged file's path, so a save writes over it.
        EXPECT_EQ(d.document().path(), path);
        d.bandCommand(QStringLiteral("Rapor Başlığı"))->trigger();
        EXPECT_TRUE(d.save());
    });
    reports::designTemplate(access, nullptr, path);
    ASSERT_FALSE(messages.shown.isEmpty());
    // The first message names the file and the line where reading failed.
    EXPECT_TRUE(messages.shown.first().text.startsWith(
        QStringLiteral("Rapor şablonu okunamadı (Bozuk.fr3, satır 1)")))
        << messages.shown.first().text.toStdString();
    EXPECT_EQ(reports::loadTemplate(path).bands.size(), 1u);
    // The save moved the damaged file to .bak before writing the new one.
    EXPECT_TRUE(contents(path + QStringLiteral(".bak")).contains("height=\"x\""))
        << "the damaged file is kept beside the new one";
}

TEST_F(AccountsWithMovements, AFieldDroppedFromTheDataTreePrintsItsValueInThePreview) {
    test::RecordingMessages messages;
    QTemporaryDir folder;
    reports::Frm_DataModule_Rapor module;
    // Only the master dataset is attached; the detail source has none.
    module.Fr_Rapor_Ust.attach(&accounts);
    QStringList previewed;
    // The hook receives the prepared report in place of a preview window, and the test keeps its
    // texts.
    module.setPreviewHook(
        [&](const reports::PreparedReport& report) { previewed = test::reportTexts(report); });
    test::onModal<ReportDesigner>([&](ReportDesigner& d) {
        d.bandCommand(QStringLiteral("Ana Veri"))->trigger();
        // The new data band takes Fr_Rapor_Ust as its dataset without being asked.
        ASSERT_EQ(d.document().report().bands.at(0).dataset, QStringLiteral("Fr_Rapor_Ust"));
        const QString field = QStringLiteral("[Fr_Rapor_Ust.\"UNVANI\"]");
        // The dropped object carries the field's insert text and stands where it was dropped, at x
        // 30.
        dropItem(d, field, onView(d, 0, {30, 1}));
        ASSERT_EQ(d.document().report().bands[0].objects.size(), 1u);
        const reports::ReportObject& dropped = d.document().report().bands[0].objects[0];
        EXPECT_EQ(dropped.text, field);
        EXPECT_DOUBLE_EQ(dropped.x, 30);
        EXPECT_FALSE(treeItem(d, QStringLiteral("[Fr_Rapor_Alt.\"TUTAR\"]")).isValid())
            << "no source attached, no fields";
        d.command(Command::Preview)->trigger();
    });
    // The designer is opened on a path that is never saved: previewing writes no file.
    reports::designTemplate({&module, nullptr, folder.path()}, nullptr,
                            folder.filePath(QStringLiteral("Yeni.fr3")));
    // One text for each row of accounts, with the field's value in place of the expression.
    EXPECT_EQ(previewed,
              (QStringList{"YILDIZ İNŞAAT LTD. ŞTİ.", "ÖZGÜR NAKLİYAT", "ÇAĞLAR HAFRİYAT"}));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.lastText().toStdString();
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("Yeni.fr3"))));
}

// Rich text through its own editor, a chart of the movements and a gradient fill: offered
// with their properties, saved only once the chart can be read back, printed from the data.
TEST_F(AccountsWithMovements, RichTextChartsAndGradientFillsAreDesignedSavedAndPrinted) {
    test::RecordingMessages messages;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Grafik.fr3"));
    reports::Frm_DataModule_Rapor module;
    module.Fr_Rapor_Ust.attach(&accounts);
    module.Fr_Rapor_Alt.attach(&movements);
    std::vector<reports::Primitive> printed;
    // Only primitives that are not plain text are kept, so the rich text, the charts and the
    // rectangles can be told apart by kind.
    module.setPreviewHook([&](const reports::PreparedReport& report) {
        for (const auto& page : report.pages)
            for (const reports::Primitive& p : page.items())
                if (p.kind != ObjectKind::Text) printed.push_back(p);
    });
    test::onModal<ReportDesigner>([&](ReportDesigner& d) {
        reports::PropertyPanel& panel = *d.properties();
        d.bandCommand(QStringLiteral("Ana Veri"))->trigger();
        d.insertCommand(ObjectKind::RichText)->trigger();
        // Set up before the panel button that opens the dialog: Ctrl+B turns bold on, the field is
        // typed bold, Ctrl+B turns it off and the rest is plain.
        test::onModal<reports::RichTextDialog>([](reports::RichTextDialog& rich) {
            QApplication::setActiveWindow(&rich);  // its shortcuts work in the active window
            QTextEdit* edit = rich.editor();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_B, Qt::ControlModifier);
            QTest::keyClicks(edit, QStringLiteral("[Fr_Rapor_Ust.\"UNVANI\"]"));
            QTest::keyClick(edit, Qt::Key_B, Qt::ControlModifier);
            edit->insertPlainText(QStringLiteral(" için"));  // keyClicks types ASCII only
            rich.accept();
        });
        // The tool button in the text property's editor opens the rich text dialog, and the lambda
        // above runs inside it.
        panel.editor(QStringLiteral("Metin"))->findChild<QToolButton*>()->click();
        // The object's text is the dialog's HTML body, with the quotes of the field escaped as
        // &quot;.
        EXPECT_EQ(
            d.document().report().bands[0].objects[0].text,
            QStringLiteral("<p><span style=\" font-weight:700;\">[Fr_Rapor_Ust.&quot;UNVANI&quot;]"
                           "</span> için</p>"));

        d.insertCommand(ObjectKind::Chart)->trigger();
        // A new chart takes the detail dataset without being asked.
        EXPECT_EQ(panel.value(QStringLiteral("Veri Kümesi")), QStringLiteral("Fr_Rapor_Alt"));
        panel.enter(QStringLiteral("Etiket"), QStringLiteral("Fr_Rapor_Alt.\"ACIKLAMA\""));
        // A chart with a label and no value stops the save with a message naming the missing
        // property, and no file is written.
        d.command(Command::Save)->trigger();
        EXPECT_TRUE(messages.lastText().contains(QStringLiteral("\"Değer\"")))
            << messages.lastText().toStdString();
        EXPECT_FALSE(QFile::exists(path)) << "a chart without a value cannot be read back";
        panel.enter(QStringLiteral("Değer"), QStringLiteral("Fr_Rapor_Alt.\"TUTAR\""));

        d.insertCommand(ObjectKind::Rect)->trigger();
        // A rectangle offers the fill colour, gradient colour and gradient direction properties.
        for (const char* caption : {"Dolgu Rengi", "Geçiş Rengi", "Geçiş Yönü"})
            EXPECT_TRUE(panel.captions().contains(QString::fromUtf8(caption))) << caption;
        panel.enter(QStringLiteral("Dolgu Rengi"), QStringLiteral("#ffffff"));
        panel.enter(QStringLiteral("Geçiş Rengi"), QStringLiteral("#000080"));
        panel.enter(QStringLiteral("Geçiş Yönü"), QStringLiteral("Soldan Sağa"));

        // The data band has grown to 50 mm so that the chart fits in it.
        EXPECT_DOUBLE_EQ(d.document().report().bands[0].height, 50) << "grown to hold the chart";
        // The page footer is added first; with band 0 current the summary comes next, and the list
        // shows it placed before the page footer.
        d.bandCommand(QStringLiteral("Sayfa Altlığı"))->trigger();
        d.scene()->setCurrentBand(0);
        d.bandCommand(QStringLiteral("Rapor Özeti"))->trigger();
        QStringList bands;
        for (const auto& band : d.document().report().bands) bands << reports::bandTitle(band);
        EXPECT_EQ(bands, (QStringList{"Ana Veri: Fr_Rapor_Ust", "Rapor Özeti", "Sayfa Altlığı"}));

        // A save that puts up no new message has gone through; the file reads back equal to the
        // document.
        const int before = int(messages.shown.size());
        d.command(Command::Save)->trigger();
        EXPECT_EQ(int(messages.shown.size()), before) << messages.lastText().toStdString();
        EXPECT_TRUE(reports::loadTemplate(path) == d.document().report());
        d.command(Command::Preview)->trigger();
    });
    reports::designTemplate({&module, nullptr, folder.path()}, nullptr, path);

    std::map<ObjectKind, std::vector<reports::Primitive>> of;
    for (const reports::Primitive& p : printed) of[p.kind].push_back(p);
    // One rich text, one chart and one rectangle for each of the three accounts.
    ASSERT_EQ(of[ObjectKind::RichText].size(), 3u);
    const reports::Primitive& rich = of[ObjectKind::RichText][0];
    // The field is replaced in the shown text, and the bold span stays in the markup around the
    // value.
    EXPECT_EQ(rich.text, QStringLiteral("YILDIZ İNŞAAT LTD. ŞTİ. için"));
    EXPECT_TRUE(rich.markup.contains(QStringLiteral("font-weight:700;\">YILDIZ")))
        << rich.markup.toStdString();
    ASSERT_EQ(of[ObjectKind::Chart].size(), 3u);
    // Bars for the first account's movements: label, value and the value as printed.
    EXPECT_EQ(of[ObjectKind::Chart][0].chart,
              (std::vector<reports::ChartBar>{{"KAZI İŞÇİLİĞİ", 1000, "1.000,00"},
                                              {"DÖKÜM NAKLİYESİ", 250.5, "250,50"}}));
    // The second account has no movements, so its chart has no bars.
    EXPECT_TRUE(of[ObjectKind::Chart][1].chart.empty());
    ASSERT_EQ(of[ObjectKind::Rect].size(), 3u);
    EXPECT_EQ(of[ObjectKind::Rect][0].fillTo, QColor(0x00, 0x00, 0x80));
    EXPECT_EQ(of[ObjectKind::Rect][0].gradient, Qt::Horizontal);
}

TEST_F(DesignerTest, TheLauncherResetsTheFileNameWhenTheFolderChanges) {
    // Two folders, each with its own template; the text file must not be listed.
    QDir(folder.path()).mkpath(QStringLiteral("Rapor"));
    QDir(folder.path()).mkpath(QStringLiteral("Diger"));
    const QString rapor = file(QStringLiteral("Rapor")), diger = file(QStringLiteral("Diger"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORTELAN_TEMPLATE_DIR "/Cari_Ekstre.fr3"),
                            rapor + QStringLiteral("/Cari_Ekstre.fr3")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORTELAN_TEMPLATE_DIR "/Zarf.fr3"),
                            diger + QStringLiteral("/Zarf.fr3")));
    write(diger + QStringLiteral("/notlar.txt"), "not a template");
    reports::Frm_DataModule_Rapor module;
    reports::TFRMTANIMLIRAPOR launcher({&module, nullptr, rapor});
    launcher.show();
    EXPECT_EQ(launcher.windowTitle(), QStringLiteral("Rapor Tasarla"));
    EXPECT_EQ(launcher.folderLabel()->text(), rapor);
    // With no file picked, the name field holds the pattern.
    EXPECT_EQ(launcher.fileName(), QStringLiteral("*.fr3"));
    launcher.fileList()->setCurrentRow(0);
    EXPECT_EQ(launcher.fileName(), QStringLiteral("Cari_Ekstre.fr3"));

    // Another folder picked in the tree: its own files, and no name of the folder before.
    auto* model = qobject_cast<QFileSystemModel*>(launcher.folderTree()->model());
    // Picking the other folder lists only its .fr3 files and puts the pattern back as the name.
    launcher.folderTree()->setCurrentIndex(model->index(diger));
    EXPECT_EQ(launcher.folderLabel()->text(), diger);
    ASSERT_EQ(launcher.fileList()->count(), 1);
    EXPECT_EQ(launcher.fileList()->item(0)->text(), QStringLiteral("Zarf.fr3"));
    EXPECT_EQ(launcher.fileName(), QStringLiteral("*.fr3"));

    // " &Tasarla" with nothing picked: a new report, named when it is saved.
    messages.nextFileName = diger + QStringLiteral("/Teklif");
    test::onModal<ReportDesigner>([&](ReportDesigner& d) {
        EXPECT_TRUE(d.document().report().isEmpty());
        EXPECT_FALSE(d.document().hasFileName());
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Rapor Tasarımı - Yeni Rapor[*]"));
        d.bandCommand(QStringLiteral("Rapor Başlığı"))->trigger();
        d.command(Command::Save)->trigger();
        EXPECT_EQ(d.document().path(), diger + QStringLiteral("/Teklif.fr3"));
    });
    // Design opens the designer modally and the lambda above runs in it; after it closes the
    // launcher is still open and lists the new file.
    launcher.command(reports::TFRMTANIMLIRAPOR::Command::Design)->trigger();
    EXPECT_TRUE(launcher.isVisible()) << "it stays open for the next template";
    EXPECT_EQ(launcher.fileList()->count(), 2);
    EXPECT_EQ(reports::loadTemplate(diger + QStringLiteral("/Teklif.fr3")).bands.size(), 1u);

    // A file picked here is edited in place.
    launcher.fileList()->setCurrentRow(1);
    ASSERT_EQ(launcher.fileName(), QStringLiteral("Zarf.fr3"));
    test::onModal<ReportDesigner>([&](ReportDesigner& d) {
        EXPECT_EQ(d.document().path(), diger + QStringLiteral("/Zarf.fr3"));
        EXPECT_FALSE(d.document().report().isEmpty());
    });
    launcher.command(reports::TFRMTANIMLIRAPOR::Command::Design)->trigger();
    // Back closes the launcher.
    launcher.command(reports::TFRMTANIMLIRAPOR::Command::Back)->trigger();
    EXPECT_FALSE(launcher.isVisible());
}

// An amount column too narrow for a large amount is marked, and the mark goes when the
// column is widened enough; a caption that fits and a text meant to shrink are not marked.
TEST_F(DesignerTest, ATextWhoseLargestValueWouldNotFitIsMarked) {
    ReportDesigner d(test::templateOf(QStringLiteral(R"(
        <band kind="detailData" dataset="Fr_Rapor_Alt" height="5">
          <text x="100" y="0" w="18" h="5" font="DejaVu Sans,7.5" align="right" format="#,##0.00">[Fr_Rapor_Alt."BORC_TUTAR"]</text>
          <text x="0" y="0" w="30" h="5" font="DejaVu Sans,7.5">Açıklama</text>
          <text x="40" y="0" w="18" h="5" font="DejaVu Sans,7.5" shrink="true" format="#,##0.00">[Fr_Rapor_Alt."TUTAR"]</text>
        </band>
        <band kind="detailFooter" height="5">
          <text x="100" y="0" w="22" h="5" font="DejaVu Sans,7.5,bold" align="right">[FormatFloat('#,##0.00', SUM(Fr_Rapor_Alt."BORC_TUTAR"))]</text>
        </band>)")),
                     {}, {});
    d.show();
    // marksOverflow takes a band index and an object index.
    const reports::DesignScene& scene = *d.view()->designScene();
    // The 18 mm amount column is marked; the caption that fits and the shrinking text are not; the
    // footer total is marked even at 22 mm.
    EXPECT_TRUE(scene.marksOverflow({0, 0}));
    EXPECT_FALSE(scene.marksOverflow({0, 1}));
    EXPECT_FALSE(scene.marksOverflow({0, 2}));
    EXPECT_TRUE(scene.marksOverflow({1, 0})) << "a total holds a larger amount than a row";

    d.document().setSelection({{0, 0}});
    // Widening the column to 22 mm clears its mark; the total needs 26 mm.
    d.properties()->enter(QStringLiteral("Genişlik"), 22);
    EXPECT_FALSE(scene.marksOverflow({0, 0}));
    d.document().setSelection({{1, 0}});
    d.properties()->enter(QStringLiteral("Genişlik"), 26);
    EXPECT_FALSE(scene.marksOverflow({1, 0}));
    // Undo takes the total back to 22 mm and the mark comes back with it.
    d.command(Command::Undo)->trigger();
    EXPECT_TRUE(scene.marksOverflow({1, 0}));
}
