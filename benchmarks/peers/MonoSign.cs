// Signs a document with Mono's SignedXml as the control does: enveloped,
// Canonical XML 1.0 without comments, RSA-SHA1, KeyValue and X509Data.
//   mono MonoSign.exe <document.xml> <key+cert.p12> <password> <runs> <signed.xml>
// Times parse, sign and serialisation inside the process (one warm-up run
// first, not counted) and prints the median as sign_ms=...; writes the last
// signed document.
using System;
using System.Diagnostics;
using System.Globalization;
using System.IO;
using System.Security.Cryptography;
using System.Security.Cryptography.X509Certificates;
using System.Security.Cryptography.Xml;
using System.Xml;

static class MonoSign
{
    static void Main(string[] args)
    {
        byte[] document = File.ReadAllBytes(args[0]);
        var certificate = new X509Certificate2(args[1], args[2]);
        var key = (RSA)certificate.PrivateKey;
        int runs = int.Parse(args[3], CultureInfo.InvariantCulture);

        byte[] signed = Sign(document, key, certificate);
        var times = new double[runs];
        for (int run = 0; run < runs; ++run)
        {
            GC.Collect();  // the previous run's garbage is not this run's cost
            var watch = Stopwatch.StartNew();
            signed = Sign(document, key, certificate);
            times[run] = watch.Elapsed.TotalMilliseconds;
        }
        File.WriteAllBytes(args[4], signed);
        Array.Sort(times);
        Console.WriteLine(string.Format(CultureInfo.InvariantCulture, "sign_ms={0:F2}", times[runs / 2]));
    }

    static byte[] Sign(byte[] bytes, RSA key, X509Certificate2 certificate)
    {
        // No external subset, as the control.
        var settings = new XmlReaderSettings { DtdProcessing = DtdProcessing.Parse, XmlResolver = null };
        var document = new XmlDocument { PreserveWhitespace = true, XmlResolver = null };
        using (XmlReader reader = XmlReader.Create(new MemoryStream(bytes), settings))
            document.Load(reader);

        var signed = new SignedXml(document) { SigningKey = key, Resolver = null };
        signed.SignedInfo.CanonicalizationMethod = SignedXml.XmlDsigCanonicalizationUrl;
        signed.SignedInfo.SignatureMethod = SignedXml.XmlDsigRSASHA1Url;
        var reference = new Reference("") { DigestMethod = SignedXml.XmlDsigSHA1Url };
        reference.AddTransform(new XmlDsigEnvelopedSignatureTransform());
        signed.AddReference(reference);
        signed.KeyInfo.AddClause(new RSAKeyValue(key));
        signed.KeyInfo.AddClause(new KeyInfoX509Data(certificate));
        signed.ComputeSignature();
        document.DocumentElement.AppendChild(document.ImportNode(signed.GetXml(), true));

        var output = new MemoryStream(bytes.Length + 4096);
        document.Save(output);
        return output.ToArray();
    }
}
