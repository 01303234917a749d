/*
 * Drives the shared registry dialog through three states, Browsing, Adding and Changing, with
 * applyState deciding which commands and widgets are enabled. Edits go into `rows_` inside the
 * registry transaction. ok runs checkRow and the first-field uniqueness query, then saveRow posts
 * and commits retaining, and browse reopens the dataset on the saved row. cancel and the
 * destructor roll back retaining instead. Subclasses hook in through the virtual members, which
 * are called only at these fixed points.
 */
#include "RegistryScreen.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "db/Query.h"
#include "ui/MessageService.h"

namespace ortelan::admin {

namespace {

// A button that runs a command and is enabled as the command is.
QPushButton* buttonFor(QAction* command, QWidget* parent) {
    auto* button = new QPushButton(command->text(), parent);
    button->setAutoDefault(false);
    // The button starts with the command's enabled state and then follows it through
    // enabledChanged.
    button->setEnabled(command->isEnabled());
    QObject::connect(button, &QPushButton::clicked, command, &QAction::trigger);
    QObject::connect(command, &QAction::enabledChanged, button, &QPushButton::setEnabled);
    return button;
}

QHBoxLayout* buttonRow(QWidget* parent, std::initializer_list<QAction*> commands) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // A null command gets no button: Delete exists only when `texts.remove` is not empty.
    for (QAction* command : commands)
        if (command) row->addWidget(buttonFor(command, parent));
    return row;
}

}  // namespace

RegistryScreen::RegistryScreen(data::Frm_DataModule_Firma& registry, db::Dataset& rows,
                               const Texts& texts, std::vector<ui::GridColumn> columns,
                               std::vector<ui::PropertyRow> properties, QString firstField,
                               QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      registry_(registry),
      rows_(rows),
      texts_(texts),
      firstField_(std::move(firstField)),
      binding_(&rows) {
    setWindowTitle(texts.caption);
    commands_.add(this, Command::Add, texts.add, {}, [this] { add(); });
    commands_.add(this, Command::Change, texts.change, {}, [this] { change(); });
    // Without a remove caption, command(Command::Delete) stays null, so buttonRow and applyState
    // both test for it.
    if (!texts.remove.isEmpty())
        commands_.add(this, Command::Delete, texts.remove, {}, [this] { removeCurrent(); });
    commands_.add(
        this, Command::Close, QStringLiteral("Kapat"), {}, [this] { closeScreen(); },
        ui::Before::CommitEdits);
    commands_.add(
        this, Command::Ok, QStringLiteral("Tamam"), {}, [this] { ok(); }, ui::Before::CommitEdits);
    commands_.add(this, Command::Cancel, QStringLiteral("İptal"), {}, [this] { cancel(); });

    tabs_ = new QTabWidget(this);
    tabs_->addTab(buildList(std::move(columns)), texts.listTab);
    tabs_->addTab(buildDetail(std::move(properties)), texts.detailTab);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);

    // Reopening reads the rows fresh before the list is first shown in the Browsing state.
    rows_.close();
    rows_.open();
    applyState();
    list_->setFocus();
}

RegistryScreen::~RegistryScreen() {
    // Left some other way than "Kapat" (the program ending): what was not saved is dropped.
    try {
        // Only a pending edit is cancelled and rolled back. A DbError is swallowed so the
        // destructor never throws.
        if (state_ != State::Browsing) {
            rows_.cancel();
            registry_.IBTransaction.rollbackRetaining();
        }
        rows_.close();
    } catch (const db::DbError&) {
    }
}

QWidget* RegistryScreen::buildList(std::vector<ui::GridColumn> columns) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    list_ = new ui::BandedGrid(&binding_, std::move(columns), page);
    layout->addWidget(list_, 1);
    layout->addLayout(buttonRow(page, {command(Command::Add), command(Command::Change),
                                       command(Command::Delete), command(Command::Close)}));
    return page;
}

QWidget* RegistryScreen::buildDetail(std::vector<ui::PropertyRow> properties) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // Every field row is coloured before the heading category is put first, so the heading keeps
    // its own colour.
    for (ui::PropertyRow& row : properties) row.textColour = Qt::blue;
    properties.insert(properties.begin(), ui::PropertyRow::category(texts_.heading));
    properties_ = new ui::PropertyGrid(std::move(properties), page);
    properties_->bind(&rows_);
    layout->addWidget(properties_, 1);
    detailLayout_ = new QVBoxLayout;
    layout->addLayout(detailLayout_);
    layout->addLayout(buttonRow(page, {command(Command::Ok), command(Command::Cancel)}));
    return page;
}

void RegistryScreen::applyState() {
    const bool editing = state_ != State::Browsing;
    properties_->setEditable(editing);
    properties_->setEnabled(editing);
    // The list cannot move to another row under the one being typed.
    list_->setEnabled(!editing);
    for (Command id : {Command::Add, Command::Change, Command::Delete})
        if (QAction* a = command(id)) a->setEnabled(!editing);
    command(Command::Ok)->setEnabled(editing);
    command(Command::Cancel)->setEnabled(editing);
}

// The new row is written at once, empty, so it has its key; nothing is committed before
// "Tamam".
void RegistryScreen::add() {
    rows_.append();
    rows_.post();
    // The posted empty row stays only inside the transaction, so "İptal" removes it again with the
    // rollback.
    edit(State::Adding);
}

void RegistryScreen::change() {
    // A list that has rows but no current row (currentRow() below zero) is refused too.
    if (rows_.isEmpty() || rows_.currentRow() < 0) {
        ui::inform(this, texts_.nothingToChange);
        return;
    }
    edit(State::Changing);
}

void RegistryScreen::edit(State state) {
    state_ = state;
    // The value as it was is kept so firstFieldTaken can let an unchanged value through without
    // querying.
    firstValue_ = rows_.value(firstField_);
    forgetTyped();
    applyState();
    tabs_->setCurrentIndex(1);
    properties_->focusRow(firstField_);
    // The text is selected only when the first field's editor is a QLineEdit.
    if (auto* line = qobject_cast<QLineEdit*>(properties_->editor(firstField_))) line->selectAll();
}

bool RegistryScreen::ok() {
    // Returns true when nothing is pending, so closeScreen can go on.
    if (state_ == State::Browsing) return true;
    if (!checkRow()) return false;
    if (firstFieldTaken()) {
        ui::warn(this, texts_.taken);
        properties_->focusRow(firstField_);
        return false;
    }
    // The ID is read before saving so browse can find the row again after reopening the dataset.
    const QVariant id = rows_.value(QStringLiteral("ID"));
    if (!saveRow()) return false;
    browse(id);
    return true;
}

bool RegistryScreen::saveRow() {
    rows_.post();
    // commitRetaining keeps the registry transaction open for the screen's later reads.
    registry_.IBTransaction.commitRetaining();
    return true;
}

void RegistryScreen::cancel() {
    // A row being added gets no ID to return to, since the rollback removes it.
    const QVariant id = state_ == State::Changing ? rows_.value(QStringLiteral("ID")) : QVariant();
    rows_.cancel();
    registry_.IBTransaction.rollbackRetaining();
    browse(id);
}

// The list is read again as the registry now holds it, on the row just saved.
void RegistryScreen::browse(const QVariant& id) {
    rows_.close();
    rows_.open();
    // With a null ID the reopened dataset stays on whatever row opening leaves current.
    if (!id.isNull()) rows_.locate(QStringLiteral("ID"), id);
    state_ = State::Browsing;
    forgetTyped();
    applyState();
    tabs_->setCurrentIndex(0);
    list_->setFocus();
}

void RegistryScreen::closeScreen() {
    // Adding always asks, because its empty row is already posted; Changing asks only when
    // hasChanges says something was typed, and otherwise is cancelled silently.
    if (state_ == State::Adding || (state_ == State::Changing && hasChanges())) {
        if (ui::askToSaveChanges(this)) {
            if (!ok()) return;  // its message is shown; what was typed stays for correction
        } else {
            cancel();
        }
    } else if (state_ == State::Changing) {
        cancel();
    }
    // A subclass may still keep the window open once nothing is pending.
    if (!mayClose()) return;
    rows_.close();
    // accept is the only way out, because reject is overridden to do nothing.
    accept();
}

void RegistryScreen::say(const QString& text) {
    ui::messages().show(this, {text, {}, ui::MessageIcon::None, ui::MessageButtons::Ok, {}});
}

bool RegistryScreen::anotherRow(const QString& condition, const QVariant& value) const {
    db::Query q(&registry_.IBTransaction);
    // For first field FIRMA_KODU this reads "SELECT COUNT(*) FROM <table> WHERE ID <> :ID AND
    // (FIRMA_KODU = :VALUE)". The condition is pasted in as SQL text. The query runs in the
    // registry transaction, so it counts this screen's uncommitted rows too.
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID <> :ID AND (%2)")
                 .arg(rows_.modify().table, condition));
    // :VALUE is bound only when the condition uses it, so a condition without it needs no value.
    if (condition.contains(u":VALUE")) q.setParam(QStringLiteral("VALUE"), value);
    q.setParam(QStringLiteral("ID"), rows_.value(QStringLiteral("ID")));
    q.execute();
    // No result row counts as not held.
    const bool held = q.next() && q.value(0).toInt() > 0;
    q.close();
    return held;
}

// A row being changed may keep a value an older registry let two rows share.
bool RegistryScreen::firstFieldTaken() const {
    const QVariant value = rows_.value(firstField_);
    // A changed row whose value still equals firstValue_ skips the query, for example a code "A"
    // left as "A".
    if (state_ == State::Changing && value == firstValue_) return false;
    return anotherRow(firstField_ + QStringLiteral(" = :VALUE"), value);
}

}  // namespace ortelan::admin
