// Database cells addressed as 1000000000 (user), 1100000000 (changeable) and
// 1300000000 (system) + type·1000000 + entry·100 + field.
#include "shell/runtime.h"
#include "variables/variable_access.h"
#include "variables/variable_internal.h"

namespace lantern {

// The database records join the runtime with the data-file reader; until
// then every cell reads as absent and writes report no target.
int32_t ReadDatabaseInt(Runtime&, int32_t, Database*) { return 0; }
std::string ReadDatabaseString(Runtime&, int32_t, Database*) { return std::string(kErrorText); }
void WriteDatabaseInt(Runtime& rt, int32_t id, int32_t value) { IntWriteError(rt, id, value); }
void WriteDatabaseString(Runtime& rt, int32_t id, std::string_view value) { StringWriteError(rt, id, value); }

}  // namespace lantern
