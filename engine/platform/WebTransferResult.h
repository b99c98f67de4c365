// Inside WebRequest.cpp's transports (the desktop's worker thread and the
// browser's fetch): what a finished transfer hands over to the main thread.
#pragma once

#include <memory>
#include <string>

namespace velmora {

class WebRequest;

struct WebTransferResult {
  std::shared_ptr<WebRequest> request;
  std::string body;
  std::string error;
  long code = 0;
};

}  // namespace velmora
