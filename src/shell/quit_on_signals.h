#pragma once

namespace quillet {

// SIGTERM, SIGINT and SIGHUP always end the program with status 0, whatever any window says
// about closing: the event loop is left, so everything connected to aboutToQuit (saving the
// store among it) still runs first.
void quitOnSignals();

} // namespace quillet
