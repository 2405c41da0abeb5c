# Build-time configuration profiles. `release` carries the vendor's values;
# `local` points at the stand-in service on loopback, with keys and a CA made
# at set-up under build/local (never committed).
set(TILLRO_PROFILE "local" CACHE STRING "Configuration profile: local or release")
set_property(CACHE TILLRO_PROFILE PROPERTY STRINGS local release)

set(TILLRO_LOCAL_DIR "${CMAKE_SOURCE_DIR}/build/local" CACHE PATH "Keys and CA of the local profile")

function(tillro_read_file var path)
  if(EXISTS "${path}")
    file(READ "${path}" content)
    string(STRIP "${content}" content)
    set(${var} "${content}" PARENT_SCOPE)
  else()
    message(FATAL_ERROR "Missing ${path}: run tools/setup-local.sh first")
  endif()
endfunction()

if(TILLRO_PROFILE STREQUAL "release")
  # The vendor's signing keys are handed to the release build, never stored here.
  set(_host "api.tillro.africa")
  set(_bundle_key "${TILLRO_RELEASE_BUNDLE_PUBKEY}")
  set(_release_key "${TILLRO_RELEASE_MINISIGN_PUBKEY}")
  set(_ca "")
  set(_server_cert "")
  if(_bundle_key STREQUAL "" OR _release_key STREQUAL "")
    message(FATAL_ERROR "The release profile needs -DTILLRO_RELEASE_BUNDLE_PUBKEY and -DTILLRO_RELEASE_MINISIGN_PUBKEY")
  endif()
elseif(TILLRO_PROFILE STREQUAL "local")
  tillro_read_file(_port "${TILLRO_LOCAL_DIR}/port")
  set(_host "127.0.0.1:${_port}")
  tillro_read_file(_bundle_key "${TILLRO_LOCAL_DIR}/bundle-key.pub.b64")
  tillro_read_file(_release_key "${TILLRO_LOCAL_DIR}/release-key.pub.b64")
  set(_ca "${TILLRO_LOCAL_DIR}/ca.pem")
  set(_server_cert "${TILLRO_LOCAL_DIR}/server.pem")
else()
  message(FATAL_ERROR "Unknown TILLRO_PROFILE '${TILLRO_PROFILE}'")
endif()

set(TILLRO_SERVICE_HOST "${_host}") # Host (and port) of the vendor's service
set(TILLRO_FONT_STYLE_HOST "fonts.googleapis.com") # Web-font style-sheet host
set(TILLRO_FONT_FILE_HOST "fonts.gstatic.com") # Web-font file host
set(TILLRO_IDENTIFIER "africa.tillro.desktop") # Application identifier
set(TILLRO_BUNDLE_PUBKEY "${_bundle_key}") # Ed25519 public key of web bundles, Base64
set(TILLRO_RELEASE_PUBKEY "${_release_key}") # Minisign public key file of releases, Base64
set(TILLRO_LOCAL_SERVER_CERT "${_server_cert}") # The stand-in's certificate, trusted by the web view for its host only
set(TILLRO_CA_FILE "${_ca}") # Extra CA trusted for the service host (local profile only)
message(STATUS "Tillro profile ${TILLRO_PROFILE}: service ${TILLRO_SERVICE_HOST}")

# The two security policies, assembled once here so that the shell and the
# browser tests use the same text.
set(_svc "${TILLRO_SERVICE_HOST}")
set(TILLRO_CONFIG_CSP "default-src 'self' ipc: http://ipc.localhost; connect-src 'self' ipc: http://ipc.localhost https://${_svc} wss://${_svc}; img-src 'self' asset: http://asset.localhost https://${_svc} data: blob:; style-src 'self' 'unsafe-inline' https://${TILLRO_FONT_STYLE_HOST}; font-src 'self' https://${TILLRO_FONT_FILE_HOST} data:; script-src 'self' 'unsafe-inline' 'unsafe-eval'; media-src 'self' data: blob:; worker-src 'self' blob:; object-src 'none'; base-uri 'self'; form-action 'self' mailto:")
set(TILLRO_SCHEME_CSP "default-src 'self' ipc: http://ipc.localhost; connect-src 'self' ipc: http://ipc.localhost https://${_svc} wss://${_svc} ws://localhost:5173 http://localhost:5173; img-src 'self' asset: http://asset.localhost https://${_svc} data: blob:; style-src 'self' 'unsafe-inline' https://${TILLRO_FONT_STYLE_HOST}; font-src 'self' https://${TILLRO_FONT_FILE_HOST} data:; script-src 'self' 'unsafe-inline' 'unsafe-eval'; media-src 'self' data: blob:; worker-src 'self' blob:;")
file(WRITE "${CMAKE_BINARY_DIR}/scheme-csp.txt" "${TILLRO_SCHEME_CSP}")
file(WRITE "${CMAKE_BINARY_DIR}/profile.json" "{\"profile\":\"${TILLRO_PROFILE}\",\"serviceHost\":\"${TILLRO_SERVICE_HOST}\",\"caFile\":\"${TILLRO_CA_FILE}\"}\n")
