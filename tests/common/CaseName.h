#pragma once

#include <string>

namespace ms::test {

// Names a parameterised case after its table row's own `name`, so test lists show the case rather
// than a dump of its bytes: INSTANTIATE_TEST_SUITE_P(Rows, Suite, ValuesIn(kRows), test::CaseName()).
struct CaseName {
    template <class Info> std::string operator()(const Info& info) const { return std::string(info.param.name); }
};

}  // namespace ms::test
