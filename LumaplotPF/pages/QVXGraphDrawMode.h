#pragma once

// The draw modes of a graph control as its pages read them.
namespace QVXGraphDrawMode
{
constexpr int Normal = 0;
constexpr int RealTime = 2;
} // namespace QVXGraphDrawMode
