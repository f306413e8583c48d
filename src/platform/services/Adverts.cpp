/*
 * Remembers that adverts were started and the consent given; a repeated call overwrites the
 * consent.
 */
#include "platform/services/Adverts.h"

#include <string>

#include "platform/core/Log.h"

namespace ms {

void Adverts::Initialize(bool consent) {
    initialized_ = true;
    consent_ = consent;
    Log::Write(std::string("Adverts: initialised, consent ") + (consent ? "1" : "0"));
}

}  // namespace ms
