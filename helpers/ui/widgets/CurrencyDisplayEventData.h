// CurrencyDisplayEventData: one addition to a currency counter: the amount to show, how much was
// just added (coins fly only when it is positive) and the wait before the counter reacts.
#pragma once

#include "engine/core/TypeBuilder.h"

#include <cstdint>

namespace helpers {

struct CurrencyDisplayEventData {
    ENGINE_STRUCT(CurrencyDisplayEventData)
    static void Reflect(engine::TypeBuilder<CurrencyDisplayEventData>& t) {
        t.Field("newAmount", &CurrencyDisplayEventData::newAmount)
            .Field("amountAdded", &CurrencyDisplayEventData::amountAdded)
            .Field("delay", &CurrencyDisplayEventData::delay);
    }

    int64_t newAmount = 0;
    /// 0 or less: no coins fly.
    int64_t amountAdded = 0;
    /// Seconds of unscaled time before the display reacts.
    float delay = 0.f;
};

} // namespace helpers
