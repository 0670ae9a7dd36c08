#pragma once
// The screen's size in test mode, so that placement near the screen's edges is reproducible.

namespace qel {

constexpr int TestScreenWidth = 1280;
constexpr int TestScreenHeight = 1024;

}  // namespace qel
