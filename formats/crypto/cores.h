#pragma once
// How many processor cores this process may run on at once.
namespace formats::crypto {

// The cores the process is allowed (its affinity, which a container or
// `taskset` narrows), not those the machine has; at least 1.
unsigned usable_cores();

}  // namespace formats::crypto
