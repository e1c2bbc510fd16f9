#pragma once
#include <optional>

namespace quillet {

// A job keyed by a value: it runs the first time and then again only when the key changes.
template <typename Key> class KeyedJob {
public:
    template <typename F> bool run(const Key& key, F&& body) {
        if (last_ && *last_ == key) return false;
        last_ = key;
        body();
        return true;
    }
    void reset() { last_.reset(); }

private:
    std::optional<Key> last_;
};

} // namespace quillet
