/*
 * Gives finishPendingRestore a body that leaves its context untouched and returns.
 */
#include "app/backup.h"
#include "model/model_context.h"

namespace quillet {

void Backup::finishPendingRestore(ModelContext&) {}

} // namespace quillet
