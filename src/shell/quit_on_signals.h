#pragma once

namespace quillet {

// SIGTERM, SIGINT and SIGHUP always end the program with status 0, whatever any window says
// about closing: the event loop is left, so everything connected to aboutToQuit (saving the
// store among it) still runs first. SIGXFSZ is ignored: a write past the file-size limit fails
// and is reported instead of ending the program.
void quitOnSignals();

} // namespace quillet
