#include "shell/end_requests.h"

namespace lumistrip {

// Console signals do not reach a GUI program; a session's end arrives as
// window messages, which Qt answers with aboutToQuit.
EndRequests::EndRequests(QObject* parent) : QObject(parent) {}

EndRequests::~EndRequests() = default;

}  // namespace lumistrip
