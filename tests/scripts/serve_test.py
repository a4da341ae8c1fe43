#!/usr/bin/python3
"""The page's server (platform/web/serve.py) on ports of its own on 127.0.0.1:
bad paths answered quietly, ports it may not use refused with the reason,
a missing site refused at start, a listen queue with room for a page's
requests at once, and files gzipped where the browser takes it, each answer
marked never to be taken from a cache unasked."""
import gzip
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import unittest
import urllib.error
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
SERVE = os.path.join(HERE, '..', '..', 'platform', 'web', 'serve.py')
sys.path.insert(0, os.path.dirname(SERVE))
import serve  # noqa: E402


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


class Server(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp()
        os.chmod(self.work, 0o755)
        self.site = os.path.join(self.work, 'site')
        os.mkdir(self.site)
        os.chmod(self.site, 0o755)
        with open(os.path.join(self.site, 'index.html'), 'w') as f:
            f.write('<p>page</p>')
        os.chmod(os.path.join(self.site, 'index.html'), 0o644)

    def tearDown(self):
        shutil.rmtree(self.work)

    def run_serve(self, *args, prefix=(), before=''):
        """serve.py run to its end: (status, standard output, standard error). A copy of it, in
        the test's own folder, which another user can reach where the checkout may not be."""
        shutil.copy(SERVE, os.path.join(self.work, 'serve.py'))
        os.chmod(os.path.join(self.work, 'serve.py'), 0o644)
        code = (f'import sys; sys.path.insert(0, {self.work!r}); '
                f'import serve; {before}sys.argv = ["serve.py"] + {list(args)!r}; sys.exit(serve.main())')
        p = subprocess.run([*prefix, '/usr/bin/python3', '-c', code], capture_output=True, text=True,
                           timeout=30, cwd=self.work)
        return p.returncode, p.stdout, p.stderr

    def test_paths_no_file_can_have_are_answered_quietly(self):
        code = (f'import sys, os; sys.path.insert(0, {os.path.dirname(os.path.abspath(SERVE))!r}); import serve; '
                f's = serve.make_server({self.site!r}); print(s.server_port, flush=True); s.serve_forever()')
        p = subprocess.Popen(['/usr/bin/python3', '-c', code], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             text=True)
        try:
            port = int(p.stdout.readline())
            for path in ('/%00', '/a%00b/index.html', '/index.html%00.png'):
                with self.subTest(path=path):
                    with self.assertRaises(urllib.error.HTTPError) as e:
                        urllib.request.urlopen(f'http://127.0.0.1:{port}{path}', timeout=10)
                    self.assertIn(e.exception.code, (400, 404))
            with urllib.request.urlopen(f'http://127.0.0.1:{port}/', timeout=10) as r:
                self.assertEqual(r.read(), b'<p>page</p>')
        finally:
            p.terminate()
            _, err = p.communicate(timeout=10)
        self.assertEqual(err, '', 'the server printed')

    def test_a_named_port_is_that_port_or_none(self):
        with socket.socket() as taken:
            taken.bind(('127.0.0.1', 0))
            taken.listen()
            port = taken.getsockname()[1]
            status, out, err = self.run_serve('--port', str(port), self.site)
            self.assertEqual((status, out), (1, ''))
            self.assertEqual(err, f'serve.py: port {port} cannot be used: Address already in use\n')
            # Its own default taken, it takes another and says so; the server is
            # made and closed again, never served.
            status, out, err = self.run_serve(
                self.site, before=f'serve.DEFAULT_PORT = {port}; serve.SiteServer.serve_forever = lambda self: None; ')
            self.assertEqual(status, 0, err)
            self.assertEqual(err, f'serve.py: port {port} cannot be used (Address already in use); taking another\n')
            self.assertRegex(out, r'^mask13: http://127\.0\.0\.1:\d+/ ')
            self.assertNotIn(f':{port}/', out)

    def test_a_port_below_1024_needs_root(self):
        with open('/proc/sys/net/ipv4/ip_unprivileged_port_start') as f:
            if int(f.read()) <= 80:
                self.skipTest('this machine lets every user take port 80')
        prefix = ()
        if os.geteuid() == 0:
            if not shutil.which('setpriv'):
                self.skipTest('setpriv is needed to run as nobody')
            prefix = ('setpriv', '--reuid=65534', '--regid=65534', '--clear-groups')
        status, out, err = self.run_serve('--port', '80', self.site, prefix=prefix)
        self.assertEqual((status, out), (1, ''))
        self.assertEqual(err, 'serve.py: port 80 cannot be used: Permission denied (ports below 1024 need root)\n')

    def test_a_missing_site_is_refused_at_start(self):
        missing = os.path.join(self.work, 'no-site')
        status, out, err = self.run_serve('--port', str(free_port()), missing)
        self.assertEqual((status, out), (1, ''))
        self.assertEqual(err, f'serve.py: {missing}: no such folder (scripts/web.sh builds the site)\n')

    def test_a_page_worth_of_connections_wait_in_the_queue(self):
        # While the server is busy (here: not accepting at all), connections
        # wait in the listen queue; one that finds it full gets no answer to
        # its SYN and would wait a second for the retry.
        server = serve.make_server(self.site)
        clients, queued = [], 0
        try:
            for _ in range(100):
                c = socket.socket()
                clients.append(c)
                c.settimeout(0.5)
                c.connect(('127.0.0.1', server.server_port))
                queued += 1
        except OSError:  # socket.timeout among them
            pass
        finally:
            for c in clients:
                c.close()
            server.server_close()
        self.assertEqual(queued, 100, f'only {queued} connections found room in the listen queue')

    def test_files_go_gzipped_where_taken_and_never_from_a_cache(self):
        # (path, Accept-Encoding, the status, whether gzipped, the file it is)
        script = b'const x = 1;\n' * 200
        with open(os.path.join(self.site, 'page.js'), 'wb') as f:
            f.write(script)
        cases = (
            ('/page.js', 'gzip, deflate, br', 200, True, script),
            ('/page.js', 'br;q=1.0, gzip;q=0.5', 200, True, script),
            ('/page.js', '*', 200, True, script),
            ('/page.js', 'gzip;q=0', 200, False, script),
            ('/page.js', 'gzip; q=0.000', 200, False, script),
            ('/page.js', None, 200, False, script),
            ('/page.js', 'identity', 200, False, script),
            ('/', 'gzip', 200, True, b'<p>page</p>'),
            ('/?program=envface', 'gzip', 200, True, b'<p>page</p>'),
            ('/missing.js', 'gzip', 404, False, None),
        )
        server = serve.make_server(self.site)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        try:
            for path, accepted, status, gzipped, content in cases:
                with self.subTest(path=path, accepted=accepted):
                    request = urllib.request.Request(f'http://127.0.0.1:{server.server_port}{path}')
                    if accepted is not None:
                        request.add_header('Accept-Encoding', accepted)
                    try:
                        with urllib.request.urlopen(request, timeout=10) as r:
                            got, body, headers = r.status, r.read(), r.headers
                    except urllib.error.HTTPError as e:
                        got, body, headers = e.code, e.read(), e.headers
                    self.assertEqual(got, status)
                    self.assertEqual(headers['Cache-Control'], 'no-cache')
                    self.assertEqual(headers['Content-Encoding'], 'gzip' if gzipped else None)
                    self.assertEqual(int(headers['Content-Length']), len(body))
                    if content is not None:
                        self.assertEqual(gzip.decompress(body) if gzipped else body, content)
                    if gzipped:
                        self.assertLess(len(body), len(content) + 30)
        finally:
            server.shutdown()
            server.server_close()


if __name__ == '__main__':
    unittest.main()
