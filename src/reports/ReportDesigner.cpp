/*
 * Runs the modal report designer over a DesignDocument that holds the template, the selection and
 * the undo stack. The constructor builds the command actions, then the scene, view, data tree and
 * property panel, then the menus, and each step uses what the step before it made. Every change
 * goes through document_.edit with an undo caption, and inserts and pastes also pass the selection
 * they leave behind. The document's change, selection and clean signals and the scene's
 * current-band signal all lead to refresh, which enables commands and rebuilds the property panel.
 * Saving first commits the focused property editor, then writes through the document and keeps a
 * copy of what was written.
 */
#include "ReportDesigner.h"

#include <QActionGroup>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include "DesignScene.h"
#include "ui/MessageService.h"

namespace ortelan::reports {

namespace {

// An object as the template file would give it when only its kind and place are written.
ReportObject newObject(const ObjectType& type, const ReportPage& page, QPointF at) {
    // Only the type's size, the page font and the defaults for each kind are set; every other
    // field keeps ReportObject's own default. Every kind gets code128, so an inserted barcode
    // already has a type.
    ReportObject o;
    o.kind = type.kind;
    o.x = at.x();
    o.y = at.y();
    o.w = type.size.width();
    o.h = type.size.height();
    o.font = page.font;
    o.barcodeType = QStringLiteral("code128");
    // Rectangles and check boxes start with all borders, so they are visible as soon as they are
    // placed.
    if (type.kind == ObjectKind::Rect || type.kind == ObjectKind::CheckBox) o.borders = BorderAll;
    if (type.kind == ObjectKind::Text || type.kind == ObjectKind::RichText) o.text = type.caption;
    if (type.kind == ObjectKind::Chart) {  // its value is the user's to give
        // A chart starts on the Fr_Rapor_Alt dataset, with a fixed bar fill and a grouped
        // two-decimal number format.
        o.dataset = QStringLiteral("Fr_Rapor_Alt");
        o.fill = QColor(0x44, 0x72, 0xc4);
        o.format = QStringLiteral("#,##0.00");
    }
    return o;
}

}  // namespace

ReportDesigner::ReportDesigner(ReportTemplate report, QString path, DesignerData data,
                               QWidget* parent)
    : QDialog(parent), document_(std::move(report), std::move(path)), data_(std::move(data)) {
    setModal(true);
    // Order matters: buildLayout puts command actions and insertCommands_ on the toolbar, and
    // buildMenus reads the menu bar from the layout and scene_'s grid step.
    buildCommands();
    buildLayout();
    buildMenus();
    connect(&document_, &DesignDocument::changed, this, &ReportDesigner::refresh);
    connect(&document_, &DesignDocument::selectionChanged, this, &ReportDesigner::refresh);
    // This connection can only be made here, because scene_ is created in buildLayout.
    connect(scene_, &DesignScene::currentBandChanged, this, &ReportDesigner::refresh);
    connect(&document_.undoStack(), &QUndoStack::cleanChanged, this, &ReportDesigner::refresh);
    ui::fitToWorkArea(this);
    // The first refresh sets the title, the status line, which commands are enabled and the panel
    // before the dialog is shown.
    refresh();
}

// What follows the document goes before it: the undo stack says it was cleared as it goes.
ReportDesigner::~ReportDesigner() {
    // Cut off from the undo stack, so that its signals while the document is torn down cannot call
    // refresh on widgets that are already gone.
    document_.undoStack().disconnect(this);
    delete view_;
    delete scene_;
}

void ReportDesigner::buildCommands() {
    using C = Command;
    // Each action is registered under its Command id, with this dialog as its owner.
    const auto add = [this](Command id, const QString& caption, const QKeySequence& key,
                            std::function<void()> run) {
        return commands_.add(this, id, caption, key, std::move(run));
    };
    add(C::Save, QStringLiteral("Kaydet"), QKeySequence::Save, [this] { save(); });
    add(C::SaveAs, QStringLiteral("Farklı Kaydet"), {}, [this] { saveAs(); });
    add(C::Preview, QStringLiteral("Önizleme"), QKeySequence(Qt::CTRL | Qt::Key_P),
        data_.preview ? std::function<void()>([this] { preview(); }) : nullptr);
    add(C::Close, QStringLiteral("Kapat"), {}, [this] { reject(); });
    QUndoStack& undo = document_.undoStack();
    // The undo stack is captured by reference; it belongs to document_.
    add(C::Undo, QStringLiteral("Geri Al"), QKeySequence::Undo, [&undo] { undo.undo(); });
    add(C::Redo, QStringLiteral("Yinele"), QKeySequence(Qt::CTRL | Qt::Key_Y),
        [&undo] { undo.redo(); });
    // These connections keep Undo and Redo current between refreshes; refresh also sets them from
    // canUndo and canRedo.
    connect(&undo, &QUndoStack::canUndoChanged, command(C::Undo), &QAction::setEnabled);
    connect(&undo, &QUndoStack::canRedoChanged, command(C::Redo), &QAction::setEnabled);
    add(C::Cut, QStringLiteral("Kes"), QKeySequence::Cut, [this] {
        // Cut is a copy followed by a delete, which makes two separate steps on the document.
        copySelection();
        deleteSelection();
    });
    add(C::Copy, QStringLiteral("Kopyala"), QKeySequence::Copy, [this] { copySelection(); });
    add(C::Paste, QStringLiteral("Yapıştır"), QKeySequence::Paste, [this] { paste(); });
    add(C::Delete, QStringLiteral("Sil"), QKeySequence::Delete, [this] { deleteSelection(); });
    add(C::SelectAll, QStringLiteral("Tümünü Seç"), QKeySequence::SelectAll, [this] {
        // The selection is built band by band and object by object in ascending order, which is
        // the order deleteSelection relies on.
        Selection all;
        const auto& bands = document_.report().bands;
        for (int b = 0; b < int(bands.size()); ++b)
            for (int o = 0; o < int(bands[size_t(b)].objects.size()); ++o) all.push_back({b, o});
        document_.setSelection(all);
    });
    add(C::PageSetup, QStringLiteral("Sayfa Ayarları"), {}, [this] {
        // Clearing both the selection and the current band makes refreshPanel fall through to the
        // page's properties.
        document_.setSelection({});
        scene_->setCurrentBand(-1);
    });
    add(C::DeleteBand, QStringLiteral("Bandı Sil"), {}, [this] { deleteBand(); });
    add(C::AlignLeft, QStringLiteral("Sola Hizala"), {}, [this] { align(Alignment::Left); });
    add(C::AlignRight, QStringLiteral("Sağa Hizala"), {}, [this] { align(Alignment::Right); });
    add(C::AlignTop, QStringLiteral("Üste Hizala"), {}, [this] { align(Alignment::Top); });
    add(C::AlignBottom, QStringLiteral("Alta Hizala"), {}, [this] { align(Alignment::Bottom); });
    add(C::AlignHorizontalCenters, QStringLiteral("Yatay Ortala"), {},
        [this] { align(Alignment::HorizontalCenter); });
    add(C::AlignVerticalCenters, QStringLiteral("Dikey Ortala"), {},
        [this] { align(Alignment::VerticalCenter); });
    add(C::SameWidth, QStringLiteral("Aynı Genişlik"), {},
        [this] { resizeAlike(SameSize::Width); });
    add(C::SameHeight, QStringLiteral("Aynı Yükseklik"), {},
        [this] { resizeAlike(SameSize::Height); });
    add(C::SameSize, QStringLiteral("Aynı Boyut"), {}, [this] { resizeAlike(SameSize::Both); });
    add(C::Snap, QStringLiteral("Izgaraya Yasla"), {},
        [this] { scene_->setSnap(command(Command::Snap)->isChecked()); });
    command(C::Snap)->setCheckable(true);
    command(C::Snap)->setChecked(true);
    add(C::ZoomIn, QStringLiteral("Yakınlaştır"), QKeySequence::ZoomIn,
        [this] { view_->setZoom(view_->zoom() * 1.25); });
    add(C::ZoomOut, QStringLiteral("Uzaklaştır"), QKeySequence::ZoomOut,
        [this] { view_->setZoom(view_->zoom() / 1.25); });
    add(C::RealSize, QStringLiteral("Gerçek Boyut"), {}, [this] { view_->setZoom(1); });
    for (const ObjectType& type : objectTypes())
        insertCommands_.push_back(
            {type.kind, ui::addCommand(this, type.caption, {},
                                       [this, kind = type.kind] { insertObject(kind); })});
    for (const BandType& type : bandTypes())
        bandCommands_.push_back({type.caption, ui::addCommand(this, type.caption, {},
                                                              [this, &type] { addBand(type); })});
}

QAction* ReportDesigner::insertCommand(ObjectKind kind) const {
    // A linear search that returns nullptr for a kind with no action.
    for (const auto& [k, action] : insertCommands_)
        if (k == kind) return action;
    return nullptr;
}

QAction* ReportDesigner::bandCommand(const QString& caption) const {
    for (const auto& [c, action] : bandCommands_)
        if (c == caption) return action;
    return nullptr;
}

void ReportDesigner::buildLayout() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QMenuBar(this);
    column->setMenuBar(bar);

    // The scene receives the absolute folder of the template's path.
    const QString folder = QFileInfo(document_.path()).absolutePath();
    scene_ = new DesignScene(document_, folder, this);
    view_ = new DesignView(scene_, this);
    tree_ = new DataTree(data_, this);
    properties_ = new PropertyPanel(this);
    panelTitle_ = new QLabel(this);
    panelTitle_->setContentsMargins(4, 4, 4, 4);
    QFont bold = panelTitle_->font();
    bold.setBold(true);
    panelTitle_->setFont(bold);
    auto* side = new QWidget(this);
    auto* sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(0, 0, 0, 0);
    sideColumn->addWidget(panelTitle_);
    sideColumn->addWidget(properties_, 1);

    auto* toolbar = new QToolBar(this);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    using C = Command;
    // The toolbar shows only a subset of the commands; the menus list them all.
    for (Command id : {C::Save, C::Preview, C::Undo, C::Redo, C::Delete})
        toolbar->addAction(command(id));
    toolbar->addSeparator();
    for (const auto& [kind, action] : insertCommands_) toolbar->addAction(action);
    toolbar->addSeparator();
    for (Command id : {C::AlignLeft, C::AlignRight, C::AlignTop, C::AlignBottom, C::SameSize})
        toolbar->addAction(command(id));
    column->addWidget(toolbar);

    auto* split = new QSplitter(this);
    split->addWidget(tree_);
    split->addWidget(view_);
    split->addWidget(side);
    // Only the middle pane, the view, takes extra width when the dialog grows; 220, 700 and 280
    // are the starting widths.
    split->setStretchFactor(1, 1);
    split->setSizes({220, 700, 280});
    column->addWidget(split, 1);
    status_ = new QLabel(this);
    status_->setContentsMargins(4, 2, 4, 2);
    column->addWidget(status_);

    connect(view_, &DesignView::textDropped, this,
            [this](int band, QPointF at, const QString& text) {
                // The drop's band becomes current before inserting, because insertObject always
                // inserts into the current band.
                scene_->setCurrentBand(band);
                insertObject(ObjectKind::Text, at, text);
            });
    connect(tree_, &DataTree::insertRequested, this,
            [this](const QString& text) { insertObject(ObjectKind::Text, {}, text); });
}

void ReportDesigner::buildMenus() {
    // The menu bar is read back from the layout where buildLayout put it.
    auto* bar = qobject_cast<QMenuBar*>(layout()->menuBar());
    using C = Command;
    const auto c = [this](Command id) { return command(id); };
    const auto menu = [bar](const QString& title) { return bar->addMenu(title); };
    ui::addCommands(menu(QStringLiteral("Dosya")),
                    {c(C::Save), c(C::SaveAs), nullptr, c(C::Preview), nullptr, c(C::PageSetup),
                     nullptr, c(C::Close)});
    ui::addCommands(menu(QStringLiteral("Düzen")),
                    {c(C::Undo), c(C::Redo), nullptr, c(C::Cut), c(C::Copy), c(C::Paste),
                     c(C::Delete), nullptr, c(C::SelectAll)});
    QMenu* insert = menu(QStringLiteral("Ekle"));
    for (const auto& [kind, action] : insertCommands_) insert->addAction(action);
    insert->addSeparator();
    QMenu* bands = insert->addMenu(QStringLiteral("Bant Ekle"));
    for (const auto& [caption, action] : bandCommands_) bands->addAction(action);
    insert->addAction(c(C::DeleteBand));
    ui::addCommands(menu(QStringLiteral("Hizala")),
                    {c(C::AlignLeft), c(C::AlignRight), c(C::AlignTop), c(C::AlignBottom), nullptr,
                     c(C::AlignHorizontalCenters), c(C::AlignVerticalCenters), nullptr,
                     c(C::SameWidth), c(C::SameHeight), c(C::SameSize)});
    QMenu* view = menu(QStringLiteral("Görünüm"));
    ui::addCommands(view, {c(C::Snap)});
    QMenu* grid = view->addMenu(QStringLiteral("Izgara Aralığı"));
    auto* steps = new QActionGroup(this);
    // Grid steps are in millimetres and labelled in the Turkish locale, so 2.5 reads "2,5 mm"; the
    // action group makes them exclusive, and the step equal to the scene's current step starts
    // checked.
    for (double mm : {0.5, 1.0, 2.0, 2.5, 5.0}) {
        QAction* step =
            grid->addAction(QStringLiteral("%1 mm").arg(QLocale(QLocale::Turkish).toString(mm)));
        step->setCheckable(true);
        step->setChecked(mm == scene_->gridStep());
        steps->addAction(step);
        connect(step, &QAction::triggered, this, [this, mm] { scene_->setGrid(mm); });
    }
    ui::addCommands(view, {nullptr, c(C::ZoomIn), c(C::ZoomOut), c(C::RealSize)});
}

// ---- following the document

void ReportDesigner::refresh() {
    const QString name = document_.hasFileName() ? QFileInfo(document_.path()).fileName()
                                                 : QStringLiteral("Yeni Rapor");
    // The "[*]" placeholder shows the modified mark that setWindowModified turns on or off.
    setWindowTitle(QStringLiteral("Rapor Tasarımı - %1[*]").arg(name));
    setWindowModified(document_.isModified());
    status_->setText(document_.hasFileName() ? document_.path()
                                             : QStringLiteral("Kaydedilmemiş yeni rapor"));
    const size_t selected = document_.selection().size();
    using C = Command;
    // Cut, Copy and Delete need at least one selected object; aligning and sizing need at least
    // two, because one object has nothing to match against.
    for (Command id : {C::Cut, C::Copy, C::Delete}) command(id)->setEnabled(selected > 0);
    for (Command id :
         {C::AlignLeft, C::AlignRight, C::AlignTop, C::AlignBottom, C::AlignHorizontalCenters,
          C::AlignVerticalCenters, C::SameWidth, C::SameHeight, C::SameSize})
        command(id)->setEnabled(selected > 1);
    // Paste needs something copied and a current band to receive it.
    command(C::Paste)->setEnabled(!clipboard_.empty() && scene_->currentBand() >= 0);
    command(C::DeleteBand)->setEnabled(scene_->currentBand() >= 0);
    command(C::Undo)->setEnabled(document_.undoStack().canUndo());
    command(C::Redo)->setEnabled(document_.undoStack().canRedo());
    refreshPanel();
}

// The properties of the selected objects (those they share when they differ in kind), else
// of the current band, else of the page.
void ReportDesigner::refreshPanel() {
    // The selection is copied by value, because the edit lambda below keeps it after this call.
    const Selection selection = document_.selection();
    const ReportTemplate& report = document_.report();
    if (!selection.empty()) {
        const ObjectKind kind = document_.object(selection.front()).kind;
        // Objects of one kind show that kind's properties; a mixed selection shows only
        // placeProperties(). In both cases the values come from the first selected object.
        const bool alike = std::all_of(selection.begin(), selection.end(), [&](ObjectRef ref) {
            return document_.object(ref).kind == kind;
        });
        QString title = alike ? objectType(kind).caption : QStringLiteral("Nesneler");
        if (selection.size() > 1) title += QStringLiteral(" (%1 nesne)").arg(selection.size());
        panelTitle_->setText(title);
        properties_->setRows(panelRows<ReportObject>(
            alike ? objectType(kind).properties : placeProperties(),
            document_.object(selection.front()),
            [this, selection](const QString& caption,
                              const std::function<void(ReportObject&)>& change) {
                // One change is applied to every selected object inside a single edit, so it is
                // undone as one step.
                document_.edit(caption, [&](ReportTemplate& t) {
                    for (ObjectRef ref : selection) change(objectAt(t, ref));
                });
            }));
        return;
    }
    const int band = scene_->currentBand();
    // The index is checked against the band count, because the scene's current band can point past
    // the bands that exist.
    if (band >= 0 && band < int(report.bands.size())) {
        const ReportBand& shown = report.bands[size_t(band)];
        panelTitle_->setText(QStringLiteral("Bant: ") + bandTitle(shown));
        properties_->setRows(panelRows<ReportBand>(
            bandType(shown).properties, shown,
            [this, band](const QString& caption, const std::function<void(ReportBand&)>& change) {
                // The band is captured by index rather than by reference, because edit works on
                // the template it is given.
                document_.edit(caption, [&](ReportTemplate& t) { change(t.bands[size_t(band)]); });
            }));
        return;
    }
    panelTitle_->setText(QStringLiteral("Sayfa"));
    properties_->setRows(panelRows<ReportPage>(
        pageProperties(), report.page,
        [this](const QString& caption, const std::function<void(ReportPage&)>& change) {
            document_.edit(caption, [&](ReportTemplate& t) { change(t.page); });
        }));
}

// ---- editing

void ReportDesigner::insertObject(ObjectKind kind, QPointF at, const QString& text) {
    const int band = scene_->currentBand();
    // Objects live only inside bands, so inserting without a current band is refused with a hint.
    if (band < 0) {
        ui::warn(this,
                 QStringLiteral("Nesne eklemek için önce bir bant ekleyiniz (Ekle > Bant Ekle)."));
        return;
    }
    const ObjectType& type = objectType(kind);
    ReportObject o = newObject(type, document_.report().page,
                               {snapped(std::max(0.0, at.x()), scene_->grid()),
                                snapped(std::max(0.0, at.y()), scene_->grid())});
    // Dropped or tree text replaces the type's default caption.
    if (!text.isEmpty()) o.text = text;
    // Taken before the edit: push_back will put the new object at this index, which becomes the
    // new selection.
    const int index = int(document_.report().bands[size_t(band)].objects.size());
    document_.edit(
        QStringLiteral("Ekle: ") + type.caption,
        [&](ReportTemplate& t) {  // the band grows to hold it
            ReportBand& b = t.bands[size_t(band)];
            b.objects.push_back(o);
            // For example, a 20 mm band that gets an object at y 15 with height 8 grows to 23 mm.
            b.height = std::max(b.height, o.y + o.h);
        },
        DesignDocument::Merge::None, Selection{{band, index}});
    // Focus goes back to the view so that keyboard commands act on the new object.
    view_->setFocus();
}

void ReportDesigner::copySelection() {
    clipboard_.clear();
    // Objects are copied by value, so later edits leave the clipboard unchanged; refresh then
    // enables Paste.
    for (ObjectRef ref : document_.selection()) clipboard_.push_back(document_.object(ref));
    refresh();
}

// Into the current band, a little aside so that a copy does not hide what it copies.
void ReportDesigner::paste() {
    const int band = scene_->currentBand();
    if (band < 0 || clipboard_.empty()) return;
    // The offset is at least 2 mm, or one grid step when that is larger: a 5 mm grid moves copies
    // by 5 mm, a 1 mm grid by 2 mm.
    const double offset = std::max(2.0, scene_->grid());
    int next = int(document_.report().bands[size_t(band)].objects.size());
    Selection pasted;
    // The pasted copies take consecutive indexes after the band's existing objects, which is where
    // push_back puts them.
    for (size_t i = 0; i < clipboard_.size(); ++i) pasted.push_back({band, next++});
    document_.edit(
        QStringLiteral("Yapıştır"),
        [&](ReportTemplate& t) {
            // Taken by value, so the offset is applied to a copy and the clipboard stays as it
            // was.
            for (ReportObject o : clipboard_) {
                o.x = snapped(o.x + offset, 0);
                o.y = snapped(o.y + offset, 0);
                t.bands[size_t(band)].objects.push_back(o);
            }
        },
        DesignDocument::Merge::None, pasted);
}

void ReportDesigner::deleteSelection() {
    const Selection selection = document_.selection();
    if (selection.empty()) return;
    document_.edit(
        QStringLiteral("Sil"),
        [&](ReportTemplate& t) {
            // Erasing from the back keeps the indexes still waiting to be erased valid, provided
            // the selection lists a band's objects in ascending order, as SelectAll does.
            for (auto it = selection.rbegin(); it != selection.rend(); ++it) {
                auto& objects = t.bands[size_t(it->band)].objects;
                objects.erase(objects.begin() + it->object);
            }
        },
        DesignDocument::Merge::None, Selection{});
}

// After the current band, or last.
// Where a new band goes: a band of the page or of the whole report where it prints among
// those (a summary before the page footer), any other after the current band.
int ReportDesigner::placeOfNewBand(const BandType& type) const {
    const auto& bands = document_.report().bands;
    const int count = int(bands.size());
    // A band type's rank is its position in bandTypes(). A page or report band goes before the
    // first band of higher rank: with existing ranks 0, 3 and 5 and a new rank of 4, it goes in at
    // index 2.
    const auto order = [](const BandType& t) { return &t - bandTypes().data(); };
    switch (type.kind) {
        case BandKind::ReportTitle:
        case BandKind::PageHeader:
        case BandKind::ReportSummary:
        case BandKind::PageFooter:
            for (int i = 0; i < count; ++i)
                if (order(bandType(bands[size_t(i)])) > order(type)) return i;
            return count;
        default:
            // Any other band goes right after the current band, or at the end when no band is
            // current.
            return scene_->currentBand() >= 0 ? scene_->currentBand() + 1 : count;
    }
}

void ReportDesigner::addBand(const BandType& type) {
    const int at = placeOfNewBand(type);
    document_.edit(
        QStringLiteral("Bant Ekle: ") + type.caption,
        [&](ReportTemplate& t) { t.bands.insert(t.bands.begin() + at, newBand(type)); },
        DesignDocument::Merge::None, Selection{});
    // The new band becomes current, so inserts and the panel act on it straight away.
    scene_->setCurrentBand(at);
}

void ReportDesigner::deleteBand() {
    const int band = scene_->currentBand();
    if (band < 0) return;
    document_.edit(
        QStringLiteral("Bandı Sil"),
        [&](ReportTemplate& t) { t.bands.erase(t.bands.begin() + band); },
        DesignDocument::Merge::None, Selection{});
    // The current band stays at the same index, or moves to the new last one. Deleting band 2 of 3
    // makes band 1 current; deleting the only band leaves -1, so no band is current.
    scene_->setCurrentBand(std::min(band, int(document_.report().bands.size()) - 1));
}

void ReportDesigner::align(Alignment how) {
    const Selection selection = document_.selection();
    // The scene's anchor object is the one the others are aligned or sized to.
    const ObjectRef anchor = scene_->anchor();
    document_.edit(QStringLiteral("Hizala"),
                   [&](ReportTemplate& t) { alignObjects(t, selection, anchor, how); });
}

void ReportDesigner::resizeAlike(SameSize how) {
    const Selection selection = document_.selection();
    const ObjectRef anchor = scene_->anchor();
    document_.edit(QStringLiteral("Aynı Boyut"),
                   [&](ReportTemplate& t) { sizeObjects(t, selection, anchor, how); });
}

void ReportDesigner::preview() {
    // An edit still open in the focused property editor is applied first; when it cannot be
    // committed, nothing happens.
    if (!properties_->commitFocused()) return;
    try {
        // The preview runs on the template in memory, unsaved changes included; a TemplateError is
        // reported and the designer stays open.
        data_.preview(document_.report(), this);
    } catch (const TemplateError& e) {
        ui::warn(this, e.message());
    }
}

// ---- saving and leaving

bool ReportDesigner::save() {
    if (!properties_->commitFocused()) return false;
    // A document without a file name goes through Save As to get one.
    return document_.hasFileName() ? writeTo(document_.path()) : saveAs();
}

bool ReportDesigner::saveAs() {
    if (!properties_->commitFocused()) return false;
    const QFileInfo now(document_.path());
    // The file dialog opens in the folder of the current path.
    QString path =
        ui::messages().saveFileName(this, QStringLiteral("Farklı Kaydet"), now.absolutePath(),
                                    QStringLiteral("Rapor şablonları (*.fr3)"));
    if (path.isEmpty()) return false;
    // A name with no extension gets ".fr3": "rapor" becomes "rapor.fr3", while "rapor.txt" is kept
    // as it is.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".fr3");
    return writeTo(path);
}

bool ReportDesigner::writeTo(const QString& path) {
    try {
        // When a TemplateError is thrown, saved_ is not updated and the warning says the old file
        // is unchanged.
        document_.save(path);
    } catch (const TemplateError& e) {
        ui::warn(this, e.message() + QStringLiteral("\nŞablon kaydedilmedi; dosyanın eski hâli "
                                                    "olduğu gibi duruyor."));
        return false;
    }
    // saved_ holds a copy of exactly what was written, so savedTemplate() reports the last saved
    // state.
    saved_ = document_.report();
    refresh();
    return true;
}

void ReportDesigner::reject() {
    if (!properties_->commitFocused()) return;
    // When askToSaveChanges returns true and the save fails or is cancelled, the dialog stays
    // open; a false answer closes it without saving.
    if (document_.isModified() && ui::askToSaveChanges(this) && !save()) return;
    QDialog::reject();
}

}  // namespace ortelan::reports
