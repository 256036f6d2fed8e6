/*
 * Gives the default host its behaviour: boxes and log lines go to Messages(), and both kinds of
 * box start from the same notice request.
 */
#include "engine/regression/regression_host.h"

namespace orvex {

void RegressionHost::ShowMessage(const std::string& text) { Messages().Show(NoticeRequest(text)); }

MessageRequest RegressionHost::NoticeRequest(const std::string& text) {
  MessageRequest request;
  request.text = text;
  request.notice = true;
  return request;
}

MessageRequest RegressionHost::YesNoRequest(const std::string& text) {
  MessageRequest request = NoticeRequest(text);
  request.icon = MsgIcon::Information;
  request.buttons = MsgButtons::YesNo;
  request.nonInteractive = MsgAnswer::No;
  return request;
}

bool RegressionHost::AskYesNo(const std::string& text) {
  // Any answer other than Yes counts as No.
  return Messages().Show(YesNoRequest(text)) == MsgAnswer::Yes;
}

void RegressionHost::Log(const std::string& line) { Messages().Log(line); }

RegressionHost& DefaultRegressionHost() {
  // Built on the first call and shared by all callers afterwards.
  static RegressionHost host;
  return host;
}

}  // namespace orvex
