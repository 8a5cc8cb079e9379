/*
 * Holds the callback without ever calling it; window() stays 0 here.
 */
#include "winsys/close_target.h"

#include <utility>

namespace lumistrip {

CloseTarget::CloseTarget(std::function<void()> on_close) : on_close_(std::move(on_close)) {}

CloseTarget::~CloseTarget() = default;

}  // namespace lumistrip
