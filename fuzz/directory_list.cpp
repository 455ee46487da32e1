// The directory list file: any bytes read as its records, and the records
// write and read back unchanged.
#include "config/dir_list_record.h"
#include "fuzz/list_files.h"

LUMORA_FUZZ_TARGET(directory_list) {
  lumora::fuzz::CheckRecordList<lumora::DirListRecord>(data, size, lumora::kDirListRecordLength);
  return 0;
}
