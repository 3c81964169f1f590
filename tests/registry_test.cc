/*
 * Checks the process-wide plugin registry through its free entry points and through
 * PluginRegistry. At load it lists only "EditDistance"; lookups match bytes exactly; a null name
 * throws; null pointers passed to the release functions are ignored. Each creator call builds a
 * separate operator, released with destroy_plugin. The last test changes the registry: it replaces
 * a creator and adds names, then checks that listings come back sorted byte by byte.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include "custom_ops/edit_distance/edit_distance.h"
#include "framework/op_registry.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

using qorv::PluginRegistry;
using testing::ElementsAre;

// A creator that builds nothing, used only as a second function pointer that registrations can be
// told apart by.
qorv::IFeatureOP* create_nothing() { return nullptr; }

// The registry is process-wide and only grows; each test names what it adds.
std::vector<std::string> listed_names() {
  // get_register_names overwrites the count. The starting value only has to differ from the real
  // one.
  size_t count = 99;
  const char** names = get_register_names(&count);
  // The names are copied into std::string before free_register_names releases the array.
  std::vector<std::string> listed(names, names + count);
  free_register_names(names);
  return listed;
}

TEST(RegistryAtLoad, ListsEditDistanceAlone) {
  EXPECT_THAT(listed_names(), ElementsAre("EditDistance"));
  // The free lookup and the class lookup hand back the same creator pointer.
  EXPECT_EQ(get_plugin_creator("EditDistance"), &createEditDistance);
  EXPECT_EQ(PluginRegistry::getCreateFunc("EditDistance"), &createEditDistance);
}

TEST(RegistryAtLoad, LookupsThatMustMiss) {
  // Lookups are exact: changed case, a leading or trailing space, a dropped letter and the empty
  // name all miss.
  for (const char* name : {"editdistance", "EDITDISTANCE", "EditDistance ",
                           "EditDistanc", "", " EditDistance"}) {
    EXPECT_EQ(get_plugin_creator(name), nullptr) << '"' << name << '"';
  }
}

TEST(RegistryAtLoad, NullNameIsALogicError) {
  try {
    get_plugin_creator(nullptr);
    FAIL() << "no exception";
  } catch (const std::logic_error& error) {
    // This is the libstdc++ message for building a std::string from a null pointer, so the name
    // becomes a std::string before any lookup.
    EXPECT_STREQ(error.what(), "basic_string::_S_construct null not valid");
  }
}

TEST(RegistryAtLoad, NullPointersAreIgnored) {
  free_register_names(nullptr);
  destroy_plugin(nullptr);
}

TEST(RegistryAtLoad, NullCountGetsNoNames) {
  // A null count pointer gets a null result, and the registry is left as it was.
  EXPECT_EQ(get_register_names(nullptr), nullptr);
  EXPECT_THAT(listed_names(), ElementsAre("EditDistance"));
}

TEST(RegistryAtLoad, CreatorsMakeIndependentOperators) {
  const qorv::CreateFunc create = get_plugin_creator("EditDistance");
  ASSERT_NE(create, nullptr);
  qorv::IFeatureOP* first = create();
  qorv::IFeatureOP* second = create();
  // Destroying the first operator must not disturb the second, which is then configured and run.
  // "ab" to "b" is one deletion.
  ASSERT_NE(first, second);
  EXPECT_NE(dynamic_cast<qorv::EditDistance*>(first), nullptr);
  destroy_plugin(first);
  ASSERT_EQ(second->Initialize(R"({"feature_name":"f"})"), 0);
  std::vector<int> out;
  EXPECT_EQ(second->ProcessWithInt32Outputs(
                {std::optional<std::string>("ab"),
                 std::optional<std::string>("b")},
                out),
            0);
  EXPECT_THAT(out, ElementsAre(1));
  destroy_plugin(second);
}

// Registrations change the process-wide registry, so they run in one test,
// in order, after the at-load checks above.
TEST(RegistryLater, RegistrationsReplaceAndSortByteWise) {
  size_t count = 0;
  const char** before = get_register_names(&count);
  ASSERT_EQ(count, 1u);
  // The pointer is kept, not the text, so the test can check that replacing the creator reuses the
  // stored name.
  const char* const stored_text = before[0];
  free_register_names(before);

  // Replacing a creator keeps the count and the stored name text.
  PluginRegistry::registerPlugin("EditDistance", &create_nothing);
  EXPECT_EQ(PluginRegistry::getCreateFunc("EditDistance"), &create_nothing);
  const char** after = get_register_names(&count);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(after[0], stored_text);
  free_register_names(after);
  // Puts the real creator back, so the checks at the end find createEditDistance again.
  PluginRegistry::registerPlugin("EditDistance", &createEditDistance);

  // Byte-wise order: upper case before lower case, ASCII before bytes above
  // 0x7F, a prefix before its extensions.
  PluginRegistry::registerPlugin("editDistance", &create_nothing);
  PluginRegistry::registerPlugin("Abc", &create_nothing);
  PluginRegistry::registerPlugin("\xC3\xA9", &create_nothing);
  PluginRegistry::registerPlugin("Edit", &create_nothing);
  PluginRegistry::registerPlugin("", &create_nothing);
  // The empty name sorts first. "Abc" comes before "Edit" (0x41 < 0x45), and "Edit" before its
  // extension. "E" sorts before "e" (0x65), and the name that starts with byte 0xC3 comes after
  // every ASCII name.
  EXPECT_THAT(listed_names(), ElementsAre("", "Abc", "Edit", "EditDistance",
                                          "editDistance", "\xC3\xA9"));
  EXPECT_EQ(get_plugin_creator(""), &create_nothing);
  EXPECT_EQ(get_plugin_creator("EditDistance"), &createEditDistance);
}

}  // namespace
