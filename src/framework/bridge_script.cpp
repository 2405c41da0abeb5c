#include "framework/bridge_script.h"

#include "framework/json.h"

namespace tillro {

std::string bridge_script(const std::string& token) {
  // Calls travel as JSON text both ways, so the key order of records
  // survives. A failed call rejects with the shell's plain error text.
  static const char* kScript = R"js((function () {
  'use strict';
  if (window.__TILLRO_SHELL__) return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.tillro;
  if (!channel) return;
  var token = __TOKEN__;
  var listeners = new Map();
  var nextId = 1;

  function invoke(cmd, args) {
    var text;
    try {
      text = JSON.stringify({ t: token, cmd: String(cmd), args: args == null ? {} : args });
    } catch (e) {
      return Promise.reject(String(e && e.message ? e.message : e));
    }
    return channel.postMessage(text).then(function (reply) {
      var r = JSON.parse(reply);
      if (r.ok) return r.value;
      throw r.error;
    });
  }

  function listen(event, handler) {
    var id = nextId++;
    listeners.set(id, { event: String(event), handler: handler });
    return invoke('plugin:event|listen', { event: String(event), handler: id }).then(
      function () {
        return function () { return unlisten(event, id); };
      },
      function (e) {
        listeners.delete(id);
        throw e;
      });
  }

  function unlisten(event, id) {
    if (!listeners.delete(id)) return Promise.resolve();
    return invoke('plugin:event|unlisten', { event: String(event), eventId: id }).catch(function () {});
  }

  function emit(event, payload) {
    return invoke('plugin:event|emit', { event: String(event), payload: payload === undefined ? null : payload });
  }

  function deliver(text) {
    var m = JSON.parse(text);
    listeners.forEach(function (l, id) {
      if (l.event !== m.event) return;
      try {
        l.handler({ event: m.event, id: id, payload: m.payload });
      } catch (e) {
        console.error(e);
      }
    });
  }

  Object.defineProperty(window, '__TILLRO_SHELL__', {
    value: Object.freeze({ invoke: invoke, listen: listen, emit: emit, __emit: deliver }),
    writable: false,
    configurable: false,
    enumerable: false
  });
})();
)js";
  std::string script = kScript;
  const std::string placeholder = "__TOKEN__";
  script.replace(script.find(placeholder), placeholder.size(), Json(token).dump());
  return script;
}

}  // namespace tillro
