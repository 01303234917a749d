/*
 * Classifies data-layer failures by the engine's status codes and pulls details out of the
 * engine's message text. kind() checks the code vector in a fixed priority order, because one
 * failure can carry several codes, and isUpdateConflict supplies its RowInUse case. field(),
 * refusal() and lengthLimit() parse message_ by pattern, and each returns empty or zero when the
 * text does not match.
 */
#include "DbError.h"

#include <QRegularExpression>
#include <algorithm>

namespace ortelan::db {

namespace {

// The engine's codes (ibase.h), listed here so that this layer needs no client header.
constexpr long kArithmetic = 335544321, kConversion = 335544334, kDeadlock = 335544336,
               kUserException = 335544517, kLockConflict = 335544345, kNotValid = 335544347,
               kNoDuplicate = 335544349, kUpdateConflict = 335544451, kForeignKey = 335544466,
               kLockTimeout = 335544510, kTransliteration = 335544565, kConnectionLost = 335544648,
               kUniqueKey = 335544665, kNetwork = 335544721, kNetRead = 335544726,
               kNetWrite = 335544727, kLostConnection = 335544741, kFloatOverflow = 335544775,
               kDivideByZero = 335544778, kIntegerOverflow = 335544779,
               kReferenceTargetMissing = 335544838, kReferencesPresent = 335544839,
               kMalformedString = 335544849, kAttachmentShutdown = 335544856,
               kStringTruncation = 335544914, kNumericOutOfRange = 335544916,
               kTruncationLimits = 335545033;

}  // namespace

// The message is kept both as the runtime_error text returned by what() and as a QString for the
// screen.
DbError::DbError(const QString& message, int sqlCode, std::vector<long> codes)
    : std::runtime_error(message.toStdString()),
      message_(message),
      sqlCode_(sqlCode),
      codes_(std::move(codes)) {}

bool DbError::hasCode(long code) const {
    // A linear search over the codes the engine reported.
    return std::find(codes_.begin(), codes_.end(), code) != codes_.end();
}

bool DbError::isUpdateConflict() const { return hasCode(kUpdateConflict) || hasCode(kDeadlock); }

DbError::Kind DbError::kind() const {
    // An error with no codes was raised by our own code, so its message is already for the user.
    if (codes_.empty()) return Kind::Program;
    // A database rule's own exception wins over every other code in the same vector.
    if (hasCode(kUserException)) return Kind::Refused;
    const auto any = [this](std::initializer_list<long> list) {
        return std::any_of(list.begin(), list.end(), [this](long c) { return hasCode(c); });
    };
    // The specific codes first: a truncation also carries the general arithmetic one.
    if (any({kStringTruncation, kTruncationLimits})) return Kind::Truncation;
    if (any({kNumericOutOfRange, kIntegerOverflow, kFloatOverflow})) return Kind::NumericOverflow;
    if (hasCode(kDivideByZero)) return Kind::DivideByZero;
    if (isUpdateConflict()) return Kind::RowInUse;
    if (any({kLockConflict, kLockTimeout})) return Kind::LockConflict;
    // A NOT NULL failure is told apart from other validation failures only by the null marker in
    // the text. A validation error showing any other value falls through to the checks below.
    if (hasCode(kNotValid) && message_.contains(QStringLiteral("*** null ***")))
        return Kind::MissingValue;
    if (any({kUniqueKey, kNoDuplicate})) return Kind::Duplicate;
    if (hasCode(kReferencesPresent)) return Kind::ReferencedElsewhere;
    if (any({kReferenceTargetMissing, kForeignKey})) return Kind::MissingReference;
    if (any({kTransliteration, kMalformedString})) return Kind::Transliteration;
    if (hasCode(kConversion)) return Kind::BadValue;
    if (any({kConnectionLost, kNetwork, kNetRead, kNetWrite, kLostConnection, kAttachmentShutdown}))
        return Kind::ConnectionLost;
    // A bare arithmetic code, with none of the specific ones above it, is reported as an overflow.
    if (hasCode(kArithmetic)) return Kind::NumericOverflow;
    return Kind::Other;
}

QString DbError::field() const {
    // A column set by setField wins over anything parsed from the text.
    if (!field_.isEmpty()) return field_;
    // validation error for column "CARI_HAREKET"."ACIKLAMA", value "*** null ***"
    static const QRegularExpression column(QStringLiteral(R"re(for column "[^"]*"\."([^"]+)")re"));
    // Problematic key value is ("CARI_KART_ID" = 77)
    static const QRegularExpression key(
        QStringLiteral(R"re(Problematic key value is \("([^"]+)")re"));
    // The column pattern is tried first. For the samples above, it yields ACIKLAMA from the
    // validation text, and the key pattern yields CARI_KART_ID.
    for (const QRegularExpression* re : {&column, &key})
        if (const auto m = re->match(message_); m.hasMatch()) return m.captured(1);
    return {};
}

// exception 12
// -FATURA_NO_KULLANIMDA
// -Fatura No 126 başka bir faturada kullanılıyor; başka bir numara yazın.
// -At trigger 'SATIS_FATURASI_UST_BIU' line: 40, col: 5
QString DbError::refusal() const {
    const QStringList lines = message_.split(u'\n');
    // Takes the third line, index 2, without its leading dash and surrounding spaces. A message
    // with fewer than three lines, or whose third line has no dash, gives an empty string.
    return lines.size() > 2 && lines[2].startsWith(u'-') ? lines[2].mid(1).trimmed() : QString();
}

int DbError::lengthLimit() const {
    // Example: a message with "expected length 40" gives 40. Without that phrase the result is 0.
    static const QRegularExpression limit(QStringLiteral(R"(expected length (\d+))"));
    const auto m = limit.match(message_);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

}  // namespace ortelan::db
