// The bulletin list file: any bytes read as its records, and the records
// write and read back unchanged.
#include "config/list_records.h"
#include "fuzz/list_files.h"

LUMORA_FUZZ_TARGET(bulletin_list) {
  lumora::fuzz::CheckRecordList<lumora::BulletinRecord>(data, size, lumora::kBulletinRecordLength);
  return 0;
}
