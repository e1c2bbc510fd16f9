#pragma once

namespace quillet {

class ModelContext;

// Copies of the store and restoring one of them.
struct Backup {
    // Applies a restore staged in an earlier run, if any; never fails towards its caller.
    static void finishPendingRestore(ModelContext& context);
};

} // namespace quillet
