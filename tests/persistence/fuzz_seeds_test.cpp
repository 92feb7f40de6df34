// Seed inputs of the save-file fuzz target, made by our writer. Run with
// LANTERN_WRITE_FUZZ_SEEDS=1 to (re)write them into fuzz/corpus/.
#include <gtest/gtest.h>

#include "persistence/save_format.h"
#include "support/fuzz_seeds.h"

namespace lantern {
namespace {

TEST(SaveFuzzSeeds, AreWhatTheWriterMakes) {
  SaveFile plain;
  plain.title = "seed";
  plain.variables.store.sets = {{1, 2}};
  plain.variables.store.strings = {"s"};
  plain.map.characters.resize(1);
  plain.map.characters[0].route.steps = {{1, {2}, "t"}};
  plain.party.followers.resize(1);
  plain.pictures.resize(1);
  TypeData type;
  type.fieldCodes = {1000, 2000};
  type.numberSlots = type.textSlots = 1;
  type.entryCount = 1;
  type.numbers = {3};
  type.texts = {"x"};
  plain.changeable.types = {type};
  plain.replay = {{kReplayStartSeed, 1}, {5, 0x10}, {kReplayCheckpoint, 2}};
  SaveFile scrambled = plain;
  scrambled.header = MakeSaveHeader(1);
  SaveFile old = plain;
  old.version = 96;
  testing::CheckFuzzSeeds({{"save_file_fuzz/plain", WriteSaveFile(plain)},
                           {"save_file_fuzz/scrambled", WriteSaveFile(scrambled)},
                           {"save_file_fuzz/version96", WriteSaveFile(old)}});
}

}  // namespace
}  // namespace lantern
