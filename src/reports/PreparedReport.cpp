#include "PreparedReport.h"

#include <QDataStream>

namespace ortelan::reports {

namespace {

constexpr quint32 kMagic = 0x4F525052;  // "ORPR"
constexpr quint16 kVersion = 1;

QDataStream& operator<<(QDataStream& s, const Primitive& p) {
    s << qint32(p.kind) << p.rect << p.text << p.value << p.font << qint32(p.align) << p.wrap
      << p.color << p.fill << qint32(p.borders) << p.borderWidth << p.borderColor << p.radius
      << p.image << quint32(p.bars.size());
    for (const QRectF& r : p.bars) s << r;
    return s << p.checked << qint32(p.band) << qint32(p.bandInstance) << p.repeated;
}

QDataStream& operator>>(QDataStream& s, Primitive& p) {
    qint32 kind, align, borders, band, instance;
    quint32 bars;
    s >> kind >> p.rect >> p.text >> p.value >> p.font >> align >> p.wrap >> p.color >> p.fill >>
        borders >> p.borderWidth >> p.borderColor >> p.radius >> p.image >> bars;
    p.bars.resize(std::min<quint32>(bars, 100000));
    for (QRectF& r : p.bars) s >> r;
    s >> p.checked >> band >> instance >> p.repeated;
    p.kind = ObjectKind(kind), p.align = Qt::Alignment(align), p.borders = borders;
    p.band = BandKind(band), p.bandInstance = instance;
    return s;
}

}  // namespace

void PreparedReport::save(QIODevice& device) const {
    QDataStream s(&device);
    s.setVersion(QDataStream::Qt_6_4);
    s << kMagic << kVersion << name << quint32(pages.size());
    for (const PreparedPage& page : pages) {
        s << page.size << quint32(page.items.size());
        for (const Primitive& p : page.items) s << p;
    }
}

bool PreparedReport::load(QIODevice& device) {
    QDataStream s(&device);
    s.setVersion(QDataStream::Qt_6_4);
    quint32 magic, count;
    quint16 version;
    s >> magic >> version;
    if (magic != kMagic || version != kVersion) return false;
    PreparedReport read;
    s >> read.name >> count;
    for (quint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
        PreparedPage page;
        quint32 items;
        s >> page.size >> items;
        for (quint32 k = 0; k < items && s.status() == QDataStream::Ok; ++k) {
            Primitive p;
            s >> p;
            page.items.push_back(std::move(p));
        }
        read.pages.push_back(std::move(page));
    }
    if (s.status() != QDataStream::Ok) return false;
    *this = std::move(read);
    return true;
}

}  // namespace ortelan::reports
