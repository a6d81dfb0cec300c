# The two commands of README.md: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
# What each task builds and which package sets of scripts/install-deps it needs besides
# building and running; prerequisites see the values of the target asked for.
TARGETS ?=
SETS ?=

.PHONY: run test build deps bench configure clean install uninstall package sanitize

run: TARGETS = --target orvela orvela-convert
test: SETS = test
bench: SETS = bench
bench: TARGETS = --target orvela-bench
package: SETS = package
sanitize: SETS = test

deps:
	@bash scripts/install-deps $(SETS)

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS) $(TARGETS) -- --no-print-directory

run: build
	@bash scripts/run

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	@$(BUILD)/orvela-bench

# Every test once more under AddressSanitizer and UndefinedBehaviorSanitizer, in a build of
# its own; slow, so not part of `make test`. Any undefined behaviour stops the test. Leaks are
# not reported: Qt and fontconfig keep caches for the life of the process. Tests that measure
# or limit memory skip themselves there.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_FLAGS = -O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined
sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS=$(SANITIZE_FLAGS)" >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS) -- --no-print-directory
	@cd $(SANITIZE_BUILD) && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
		QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Stripped programs; DESTDIR, when set, is honoured.
install: build
	@bash scripts/install-tree $(BUILD) $(PREFIX)

uninstall:
	@bash scripts/uninstall-tree $(BUILD)

package: build
	@cd $(BUILD) && cpack -G DEB >/dev/null
	@bash scripts/check-package $(BUILD)/orvela_*.deb
	@ls $(CURDIR)/$(BUILD)/orvela_*.deb

clean:
	rm -rf $(BUILD)
