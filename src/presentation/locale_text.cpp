#include "presentation/locale_text.h"
#include <QLoggingCategory>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unicode/dtptngen.h>
#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

Q_LOGGING_CATEGORY(localeLog, "quillet.locale")

namespace quillet {

namespace {

constexpr size_t datePartsCount = size_t(DateParts::dayOfMonth) + 1;

// The fields of each kind of date text, as the pattern generator's skeletons.
const char16_t* skeleton(DateParts parts) {
    switch (parts) {
    case DateParts::monthDay:
        return u"MMMMd";
    case DateParts::shortMonthDay:
        return u"MMMd";
    case DateParts::weekday:
        return u"EEEE";
    case DateParts::shortWeekday:
        return u"EEE";
    case DateParts::dayOfMonth:
        return u"d";
    }
    return u"MMMMd";
}

// Qt's own formats for the same fields, used only when ICU has no data for the locale.
QString fallbackFormat(DateParts parts) {
    switch (parts) {
    case DateParts::monthDay:
        return QStringLiteral("MMMM d");
    case DateParts::shortMonthDay:
        return QStringLiteral("MMM d");
    case DateParts::weekday:
        return QStringLiteral("dddd");
    case DateParts::shortWeekday:
        return QStringLiteral("ddd");
    case DateParts::dayOfMonth:
        return QStringLiteral("d");
    }
    return QStringLiteral("MMMM d");
}

QString toQString(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// The formats of one locale, each made once. A format missing after its making is one ICU
// could not make; the text then falls back to Qt's.
struct LocaleFormats {
    icu::Locale locale;
    std::array<std::unique_ptr<icu::SimpleDateFormat>, datePartsCount> dates;
    std::optional<icu::number::LocalizedNumberFormatter> percent;
    std::map<int, icu::number::LocalizedNumberFormatter> decimals;
    bool datesMade = false;
};

void makeDateFormats(LocaleFormats& formats, const QByteArray& id) {
    formats.datesMade = true;
    UErrorCode status = U_ZERO_ERROR;
    // The generator is the costly part: it reads the locale's whole table of date patterns.
    const std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(formats.locale, status));
    if (U_FAILURE(status)) {
        qCWarning(localeLog) << "No date patterns for" << id << u_errorName(status);
        return;
    }
    for (size_t i = 0; i < datePartsCount; ++i) {
        status = U_ZERO_ERROR;
        const icu::UnicodeString pattern =
            generator->getBestPattern(icu::UnicodeString(skeleton(DateParts(i))), status);
        auto format = std::make_unique<icu::SimpleDateFormat>(pattern, formats.locale, status);
        if (U_FAILURE(status)) {
            qCWarning(localeLog) << "No date format for" << id << u_errorName(status);
            continue;
        }
        // Dates are written as the noon of their day in UTC, so no zone can move the day.
        format->setTimeZone(*icu::TimeZone::getGMT());
        formats.dates[i] = std::move(format);
    }
}

std::mutex cacheMutex;

// The formats of `id`, each made at its first use; call with cacheMutex held. Never destroyed,
// so a thread still making them while the process exits finds them there.
LocaleFormats& formatsOf(const QByteArray& id) {
    static auto* cache = new std::map<QByteArray, std::unique_ptr<LocaleFormats>>;
    auto& entry = (*cache)[id];
    if (!entry) {
        entry = std::make_unique<LocaleFormats>();
        entry->locale = icu::Locale::createCanonical(id.constData());
    }
    return *entry;
}

LocaleFormats& dateFormatsOf(const QByteArray& id) {
    LocaleFormats& formats = formatsOf(id);
    if (!formats.datesMade) makeDateFormats(formats, id);
    return formats;
}

// Milliseconds since 1970 at the noon (UTC) of `date`.
UDate noonOf(const QDate& date) {
    constexpr qint64 julianDayOf1970 = 2440588;
    constexpr double msPerDay = 86400000.0;
    return double(date.toJulianDay() - julianDayOf1970) * msPerDay + msPerDay / 2;
}

// The number as `formatter` writes it; none when ICU can't.
std::optional<QString> formatted(const icu::number::LocalizedNumberFormatter& formatter,
                                 double value, const QByteArray& id) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = formatter.formatDouble(value, status).toString(status);
    if (U_FAILURE(status)) {
        qCWarning(localeLog) << "No number format for" << id << u_errorName(status);
        return std::nullopt;
    }
    return toQString(text);
}

} // namespace

QByteArray icuLocaleId(const QLocale& locale) {
    const QByteArray calendar = "@calendar=gregorian";
    if (locale.language() == QLocale::C) return "en_US_POSIX" + calendar;
    QByteArray id = QLocale::languageToCode(locale.language()).toLatin1();
    // ICU's data falls back from a locale with a script to the script alone, so the script is
    // named only where it is not the one the language and territory have anyway (sr_Latn_RS).
    const QLocale usual(locale.language(), locale.territory());
    if (locale.script() != QLocale::AnyScript && locale.script() != usual.script())
        id += '_' + QLocale::scriptToCode(locale.script()).toLatin1();
    if (locale.territory() != QLocale::AnyTerritory)
        id += '_' + QLocale::territoryToCode(locale.territory()).toLatin1();
    return id + calendar;
}

void prepareLocaleTexts(const QByteArray& icuId) {
    const std::lock_guard lock(cacheMutex);
    dateFormatsOf(icuId);
}

QString dateText(const QDate& date, DateParts parts, const QLocale& locale) {
    if (!date.isValid()) return {};
    const QByteArray id = icuLocaleId(locale);
    {
        const std::lock_guard lock(cacheMutex);
        const auto& format = dateFormatsOf(id).dates[size_t(parts)];
        if (format) {
            icu::UnicodeString text;
            format->format(noonOf(date), text);
            return toQString(text);
        }
    }
    return locale.toString(date, fallbackFormat(parts));
}

QString weekRangeText(const DateInterval& week, DateParts parts, const QLocale& locale) {
    return dateText(localDate(week.start), parts, locale) + QStringLiteral(" \u2013 ") +
           dateText(localDate(addDays(week.end, -1)), parts, locale);
}

QString percentText(double fraction, const QLocale& locale) {
    const QByteArray id = icuLocaleId(locale);
    std::optional<QString> text;
    {
        const std::lock_guard lock(cacheMutex);
        LocaleFormats& formats = formatsOf(id);
        if (!formats.percent)
            formats.percent = icu::number::NumberFormatter::withLocale(formats.locale)
                                  .unit(icu::NoUnit::percent())
                                  .scale(icu::number::Scale::powerOfTen(2))
                                  .precision(icu::number::Precision::integer());
        text = formatted(*formats.percent, fraction, id);
    }
    return text ? *text : locale.toString(qRound(fraction * 100)) + locale.percent();
}

QString decimalText(double value, int fractionDigits, const QLocale& locale) {
    const QByteArray id = icuLocaleId(locale);
    std::optional<QString> text;
    {
        const std::lock_guard lock(cacheMutex);
        LocaleFormats& formats = formatsOf(id);
        auto found = formats.decimals.find(fractionDigits);
        if (found == formats.decimals.end())
            found =
                formats.decimals
                    .emplace(fractionDigits,
                             icu::number::NumberFormatter::withLocale(formats.locale)
                                 .precision(icu::number::Precision::fixedFraction(fractionDigits)))
                    .first;
        text = formatted(found->second, value, id);
    }
    return text ? *text : locale.toString(value, 'f', fractionDigits);
}

} // namespace quillet
