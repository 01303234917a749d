#pragma once

#include <QSizeF>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

#include "ReportTemplate.h"

namespace ortelan::reports {

// How the property panel edits a value.
enum class PropertyKind { Number, Text, Memo, RichText, Bool, Choice, Color, FontFamily };

// One line of the property panel for a T (an object, a band, the page): its Turkish
// caption and how it reads and writes the value. Choices are stored as the texts shown.
template <class T>
struct Property {
    QString caption;
    PropertyKind kind = PropertyKind::Text;
    std::function<QVariant(const T&)> get{};
    std::function<void(T&, const QVariant&)> set{};
    QStringList choices{};
    QString unit{};  // Number: "mm", "pt"
    int decimals = 2;
};
using ObjectProperty = Property<ReportObject>;
using BandProperty = Property<ReportBand>;
using PageProperty = Property<ReportPage>;

// What the designer knows of one kind of object: what it is called, the size it is put in
// at and its properties. A new kind of object is one more entry of objectTypes().
struct ObjectType {
    ObjectKind kind;
    QString caption;
    QSizeF size;  // mm
    std::vector<ObjectProperty> properties;
};
const std::vector<ObjectType>& objectTypes();
const ObjectType& objectType(ObjectKind kind);
// Where an object stands: the properties objects of different kinds have in common.
const std::vector<ObjectProperty>& placeProperties();

// The bands the designer offers, in the order a report prints them.
struct BandType {
    BandKind kind;
    bool detail;
    QString caption;
    std::vector<BandProperty> properties;
};
const std::vector<BandType>& bandTypes();
const BandType& bandType(const ReportBand& band);
// A band as its strip is titled: "Ana Veri: Fr_Rapor_Ust".
QString bandTitle(const ReportBand& band);
// A new band of a kind, with the dataset a data band of that kind usually reads.
ReportBand newBand(const BandType& type);

const std::vector<PageProperty>& pageProperties();

// The report datasets a template may read, by name.
QStringList reportDatasetNames();

}  // namespace ortelan::reports
