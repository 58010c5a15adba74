#pragma once

namespace grayside {

// Whether the toolkit's parallel image work (large fills, conversions and
// scaling, split across its global thread pool) runs on the thread that asks
// for it, as PoolWorkOnCaller.cpp makes it: the pool call of the toolkit's
// libraries resolves to this program's definition.
bool PoolWorkRunsOnCaller();

}  // namespace grayside
