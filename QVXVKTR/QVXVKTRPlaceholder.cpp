// Keeps the hardware library non-empty until its first class lands.
namespace
{
[[maybe_unused]] const int placeholder = 0;
}
