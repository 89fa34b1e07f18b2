#pragma once

namespace dorvina {

// SIGTERM, SIGINT and SIGHUP end the program as its own quit does: the event loop returns
// and the program tidies up (a session ending, a package being removed, a test asking).
void quitOnTerminationSignals();

} // namespace dorvina
