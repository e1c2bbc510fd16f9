#pragma once
// Helpers for the rules that visit every record on each evaluation: fields read in place (no
// copy of a date or a text per record), instants compared against one fixed instant without
// working out its date again each time, and the starts of days looked up once per pass.
#include "model/calendar.h"
#include "model/record.h"
#include <cstring>
#include <vector>

namespace quillet {

// The date held in a field, or null when the field holds none.
inline const QDateTime* dateIn(const Record& record, int field) {
    return std::get_if<QDateTime>(&record.field(field));
}
// Whether the field holds a date.
inline bool hasDate(const Record& record, int field) {
    return std::holds_alternative<QDateTime>(record.field(field));
}
// The id held in a field, or the null id.
inline QUuid uuidIn(const Record& record, int field) {
    const auto* id = std::get_if<QUuid>(&record.field(field));
    return id ? *id : QUuid();
}
// The text held in a field, or null when the field holds none.
inline const QString* textIn(const Record& record, int field) {
    return std::get_if<QString>(&record.field(field));
}

// localDate(), without a copy of a date that is a local time already.
inline QDate localDateOf(const QDateTime& instant) {
    return instant.timeSpec() == Qt::LocalTime ? instant.date() : localDate(instant);
}

// One instant that many others are ordered against, as compareInstants(other, instant) orders
// them.
class InstantProbe {
public:
    explicit InstantProbe(const QDateTime& at)
        : at_(at), day_(at.date().isValid() ? at.date().toJulianDay() : 0),
          valid_(at.date().isValid()) {}

    const QDateTime& instant() const { return at_; }
    // compareInstants(other, instant()), given other.date() (its reading's date) as `date`.
    int compare(const QDateTime& other, const QDate& date) const {
        if (valid_ && date.isValid()) {
            // Readings two or more calendar days apart order like the instants.
            const qint64 day = date.toJulianDay();
            if (day + 1 < day_) return -1;
            if (day_ + 1 < day) return 1;
        }
        return compareInstants(other, at_);
    }
    int compare(const QDateTime& other) const { return compare(other, other.date()); }
    bool same(const QDateTime& other) const { return compare(other) == 0; }

private:
    QDateTime at_;
    qint64 day_;
    bool valid_;
};

// The starts of local days (calendar's startOfDay) by Julian day, each looked up once during a
// pass over many records. Lives for one pass only, so a change of zone is never missed.
class DayStarts {
public:
    DayStarts() : slots_(slotCount) {}
    const QDateTime& of(qint64 julianDay) {
        Slot& slot = slots_[size_t(julianDay) & (slotCount - 1)];
        if (!slot.filled || slot.day != julianDay) {
            slot.start = startOfDay(QDate::fromJulianDay(julianDay));
            slot.day = julianDay;
            slot.filled = true;
        }
        return slot.start;
    }

private:
    // Over five years of consecutive days without two sharing a slot.
    static constexpr size_t slotCount = 2048;
    struct Slot {
        qint64 day = 0;
        QDateTime start;
        bool filled = false;
    };
    std::vector<Slot> slots_;
};

// A 64-bit mix of an id and a number, for open-addressing tables.
inline quint64 mixHash(const QUuid& id, quint64 extra = 0) {
    quint64 halves[2];
    static_assert(sizeof(halves) == sizeof(QUuid));
    std::memcpy(halves, &id, sizeof(halves));
    quint64 h = halves[0] ^ (halves[1] * 0x9e3779b97f4a7c15ull) ^ (extra * 0xc2b2ae3d27d4eb4full);
    // The finaliser of MurmurHash3: every input bit reaches every output bit.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

// Ids numbered 0, 1, 2 … in the order they are first added, held in an open-addressing table at
// most half full, so adding and finding take no allocation but when the table grows.
class IdNumbers {
public:
    static constexpr size_t none = size_t(-1);
    explicit IdNumbers(size_t expected = 0) { rehash(tableSizeFor(expected)); }
    // The id's number; a new id gets the next one.
    size_t add(const QUuid& id) {
        if ((count_ + 1) * 2 > slots_.size()) rehash(slots_.size() * 2);
        Slot& slot = slots_[slotOf(id)];
        if (slot.number == none) slot = {id, count_++};
        return slot.number;
    }
    // The id's number, or none.
    size_t find(const QUuid& id) const { return slots_[slotOf(id)].number; }
    size_t size() const { return count_; }

private:
    struct Slot {
        QUuid id;
        size_t number = none;
    };
    static size_t tableSizeFor(size_t count) {
        size_t size = 16;
        while (size < count * 2)
            size *= 2;
        return size;
    }
    // The id's slot, or the empty one where it would go.
    size_t slotOf(const QUuid& id) const {
        const size_t mask = slots_.size() - 1;
        size_t i = size_t(mixHash(id)) & mask;
        while (slots_[i].number != none && slots_[i].id != id)
            i = (i + 1) & mask;
        return i;
    }
    void rehash(size_t size) {
        std::vector<Slot> old(size);
        old.swap(slots_);
        for (const Slot& slot : old)
            if (slot.number != none) slots_[slotOf(slot.id)] = slot;
    }
    std::vector<Slot> slots_;
    size_t count_ = 0;
};

} // namespace quillet
