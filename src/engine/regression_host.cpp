/*
 * Forwards a regression's messages, Yes/No questions and log lines to the application's message
 * service, through one shared default host built on first use.
 */
#include "engine/regression_host.h"

#include "core/messages.h"

namespace orvex {

void RegressionHost::ShowMessage(const std::string& text) { orvex::ShowMessage(text); }

bool RegressionHost::AskYesNo(const std::string& text) {
  MessageRequest request;
  request.text = text;
  request.icon = MsgIcon::Information;
  request.buttons = MsgButtons::YesNo;
  request.nonInteractive = MsgAnswer::No;
  // Every answer other than Yes counts as No.
  return Messages().Show(request) == MsgAnswer::Yes;
}

void RegressionHost::Log(const std::string& line) { Messages().Log(line); }

RegressionHost& DefaultRegressionHost() {
  static RegressionHost host;
  return host;
}

}  // namespace orvex
