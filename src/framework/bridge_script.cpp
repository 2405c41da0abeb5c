#include "framework/bridge_script.h"

#include "framework/json.h"

namespace tillro {
namespace {

// The two halves speak through DOM events on the top window, which both
// worlds share. Only text crosses: a call as {"id","cmd","args"} with the
// arguments as JSON text, an answer as [id, reply text], an event as its
// JSON text. Calls and answers travel as JSON text all the way, so the key
// order of records survives.
constexpr const char* kNames = R"js(
  var CALL = 'tillro-bridge-call';
  var ANSWER = 'tillro-bridge-answer';
  var EVENT = 'tillro-bridge-event';
)js";

std::string with_names(const char* body) {
  std::string script = body;
  const std::string placeholder = "/*NAMES*/";
  script.replace(script.find(placeholder), placeholder.size(), kNames);
  return script;
}

}  // namespace

std::string bridge_world_script(const std::string& token) {
  // Runs in the bridge's own script world: the page's scripts share no
  // object with it, so neither the message channel nor the token can be
  // reached, wrapped or replaced from the page.
  static const char* kScript = R"js((function () {
  'use strict';
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.tillro;
  if (!channel || window !== window.top) return;
  var token = __TOKEN__;
  /*NAMES*/

  function answer(id, reply) {
    window.dispatchEvent(new CustomEvent(ANSWER, { detail: JSON.stringify([id, reply]) }));
  }

  window.addEventListener(CALL, function (e) {
    var call;
    try {
      call = typeof e.detail === 'string' ? JSON.parse(e.detail) : null;
    } catch (err) {
      return;
    }
    if (!call || typeof call.id !== 'number' || typeof call.cmd !== 'string' || typeof call.args !== 'string') return;
    var id = call.id;
    channel.postMessage(JSON.stringify({ t: token, cmd: call.cmd, args: call.args })).then(
      function (reply) { answer(id, String(reply)); },
      function (err) { answer(id, JSON.stringify({ ok: false, error: String(err && err.message ? err.message : err) })); });
  });

  Object.defineProperty(window, '__tillroDeliver', {
    value: function (text) {
      window.dispatchEvent(new CustomEvent(EVENT, { detail: String(text) }));
    }
  });
})();
)js";
  std::string script = with_names(kScript);
  const std::string placeholder = "__TOKEN__";
  script.replace(script.find(placeholder), placeholder.size(), Json(token).dump());
  return script;
}

std::string page_script() {
  // The page's side holds nothing that lets anyone call the shell on its own:
  // it asks the bridge's world by event and waits for the answer.
  static const char* kScript = R"js((function () {
  'use strict';
  if (window.__TILLRO_SHELL__ || window !== window.top) return;
  /*NAMES*/
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var pending = new Map();
  var listeners = new Map();
  var nextCall = 1;
  var nextListener = 1;

  window.addEventListener(ANSWER, function (e) {
    if (typeof e.detail !== 'string') return;
    var m = parse(e.detail);
    var call = pending.get(m[0]);
    if (!call) return;
    pending.delete(m[0]);
    var r;
    try {
      r = parse(m[1]);
    } catch (err) {
      call.reject(String(err && err.message ? err.message : err));
      return;
    }
    if (r.ok) call.resolve(r.value);
    else call.reject(r.error);
  });

  window.addEventListener(EVENT, function (e) {
    if (typeof e.detail !== 'string') return;
    var m = parse(e.detail);
    listeners.forEach(function (l, id) {
      if (l.event !== m.event) return;
      try {
        l.handler({ event: m.event, id: id, payload: m.payload });
      } catch (err) {
        console.error(err);
      }
    });
  });

  function invoke(cmd, args) {
    var text;
    try {
      text = stringify(args == null ? {} : args);
    } catch (e) {
      return Promise.reject(String(e && e.message ? e.message : e));
    }
    var id = nextCall++;
    var detail = stringify({ id: id, cmd: String(cmd), args: text === undefined ? 'null' : text });
    return new Promise(function (resolve, reject) {
      pending.set(id, { resolve: resolve, reject: reject });
      window.dispatchEvent(new CustomEvent(CALL, { detail: detail }));
    });
  }

  function listen(event, handler) {
    var id = nextListener++;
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

  Object.defineProperty(window, '__TILLRO_SHELL__', {
    value: Object.freeze({ invoke: invoke, listen: listen, emit: emit }),
    writable: false,
    configurable: false,
    enumerable: false
  });
})();
)js";
  return with_names(kScript);
}

}  // namespace tillro
