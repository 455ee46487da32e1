// The download path list file: any bytes read as its records, and the records
// write and read back unchanged.
#include "config/list_records.h"
#include "fuzz/list_files.h"

LUMORA_FUZZ_TARGET(download_path_list) {
  lumora::fuzz::CheckRecordList<lumora::DownloadPathRecord>(data, size, lumora::kDownloadPathRecordLength);
  return 0;
}
