// Request forms: insertion order, one value per key, nesting as objects and exact numbers.
#include "src/server_calls/orvana_form.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "src/records/error_model.h"

namespace orvana {
namespace {

// Fills forms with values of many types and compares the serialized text, since key order, number
// format and nesting are visible there. A form collects pairs under unique keys, writes them in
// the order they were filled and can itself be the value of another form. Further tests cover
// refused duplicates, nesting and what copying and moving leave behind.
TEST(OrvanaForm, SerializesEveryKindOfValueInInsertionOrder) {
    OrvanaForm form;
    EXPECT_EQ(form.Serialize(), "{}");
    form.Fill("z_text", "line\n\"quoted\"");
    form.Fill("a_int", 42);
    form.Fill("big", std::int64_t(1) << 40);
    form.Fill("flag", true);
    form.Fill("names", std::vector<std::string>{"a", "b"});
    form.Fill("map", std::map<std::string, int>{{"k", 1}});
    form.Fill("record", ErrorModel::Make("0", "NO_INTERNET"));
    form.Fill("tree", Json::parse(R"({"x":[null]})"));
    EXPECT_EQ(form.Serialize(),
              R"({"z_text":"line\n\"quoted\"","a_int":42,"big":1099511627776,"flag":true,)"
              R"("names":["a","b"],"map":{"k":1},)"
              R"("record":{"code":"0","status":"NO_INTERNET","message":""},"tree":{"x":[null]}})");
}

TEST(OrvanaForm, IntegersHaveNoFractionAndDoublesRoundTrip) {
    // 2.0 could lose its fraction, 1.0 / 3.0 needs all its digits, and the two extreme exponents
    // would vanish or overflow in a fixed or narrower format.
    const std::vector<double> doubles = {0.1, 1.0 / 3.0, 2.0, -1e-300, 1e300, 123456.789};
    OrvanaForm form;
    form.Fill("int", 7);
    // Written as a subtraction because 2147483648 does not fit a 32-bit int before the minus is
    // applied.
    form.Fill("negative", -2147483647 - 1);
    for (std::size_t i = 0; i < doubles.size(); ++i)
        form.Fill("d" + std::to_string(i), doubles[i]);
    const std::string text = form.Serialize();
    // The comma belongs to the search: it proves the number ends there, so "7.0" would not match.
    EXPECT_NE(text.find(R"("int":7,)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("negative":-2147483648,)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("d0":0.1,)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("d2":2.0,)"), std::string::npos) << "a double stays a double";
    const Json back = Json::parse(text);
    // Exact comparison, with no tolerance: the text must read back to the very same double.
    for (std::size_t i = 0; i < doubles.size(); ++i)
        EXPECT_EQ(back["d" + std::to_string(i)].get<double>(), doubles[i]) << i;
}

TEST(OrvanaForm, RefusesAKeyFilledTwiceAndKeepsTheFirstValue) {
    OrvanaForm form;
    EXPECT_TRUE(form.Fill("scene_uid", "first"));
    EXPECT_FALSE(form.Fill("scene_uid", "second"));
    // The key alone decides; a value of another type, or a nested form, is refused as well.
    EXPECT_FALSE(form.Fill("scene_uid", 3));
    EXPECT_FALSE(form.Fill("scene_uid", OrvanaForm()));
    EXPECT_EQ(form.Serialize(), R"({"scene_uid":"first"})");
}

TEST(OrvanaForm, NestedFormsAreObjectsNotStrings) {
    OrvanaForm inner;
    inner.Fill("classroom_uid", "c-1");
    OrvanaForm outer;
    outer.Fill("data", inner);
    outer.Fill("empty", OrvanaForm());
    EXPECT_EQ(outer.Serialize(), R"({"data":{"classroom_uid":"c-1"},"empty":{}})");
    const Json tree = outer.SelfDeserialize();
    // A form stored as quoted JSON text would look similar in a log but fail here, as it would
    // parse to a string.
    ASSERT_TRUE(tree["data"].is_object());
    EXPECT_EQ(tree["data"]["classroom_uid"], "c-1");
    // Filling a form into itself nests its current pairs.
    inner.Fill("self", inner);
    EXPECT_EQ(inner.Serialize(), R"({"classroom_uid":"c-1","self":{"classroom_uid":"c-1"}})");
}

TEST(OrvanaForm, CopiesAreIndependentAndMovedFromFormsAreEmpty) {
    OrvanaForm form;
    form.Fill("a", 1);
    OrvanaForm copy = form;
    // Filling the copy must leave the source with its single pair.
    copy.Fill("b", 2);
    EXPECT_EQ(form.Serialize(), R"({"a":1})");
    OrvanaForm moved = std::move(copy);
    EXPECT_EQ(moved.Serialize(), R"({"a":1,"b":2})");
    EXPECT_EQ(copy.Serialize(), "{}");  // NOLINT: moved-from state is specified
    // The key "a" is free again because its pair moved away, so the emptied form can be refilled.
    EXPECT_TRUE(copy.Fill("a", 3));
}

}  // namespace
}  // namespace orvana
