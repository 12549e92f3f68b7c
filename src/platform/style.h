#pragma once
// The visual style of the standard controls, chosen by scheme number:
// 1 blue, 2 olive, 3 silver.
namespace platform {

void ApplyVisualStyle(int scheme);

} // namespace platform
