#pragma once

namespace quillet {

// SIGTERM, SIGINT and SIGHUP quit the application through its event loop, so everything that
// runs on quitting (saving the store among it) still runs.
void quitOnSignals();

} // namespace quillet
