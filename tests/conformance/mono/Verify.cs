// Verifies signatures with the SignedXml class of Mono's System.Security.
// Reads jobs from standard input, one a line:
// <id> TAB <file> TAB <keyvalue|x509|certificate> TAB <certificate DER>;
// writes <id> TAB <pass|fail> TAB <why> for each. The last Signature of the
// file is the one verified.
using System;
using System.Security.Cryptography;
using System.Security.Cryptography.X509Certificates;
using System.Security.Cryptography.Xml;
using System.Xml;

static class Verify
{
    static void Main()
    {
        for (string line; (line = Console.In.ReadLine()) != null; )
        {
            string[] job = line.Split('\t');
            string result;
            try
            {
                result = Check(job[1], job[2], job[3]) ? "pass\t" : "fail\tthe signature does not verify";
            }
            catch (Exception e)
            {
                result = "fail\t" + e.GetType().Name + ": " + e.Message.Replace('\n', ' ');
            }
            Console.WriteLine(job[0] + "\t" + result);
        }
    }

    static bool Check(string file, string source, string certificate)
    {
        // The signer never reads an external subset; neither does the verifier.
        var settings = new XmlReaderSettings { DtdProcessing = DtdProcessing.Parse, XmlResolver = null };
        var document = new XmlDocument { PreserveWhitespace = true, XmlResolver = null };
        using (XmlReader reader = XmlReader.Create(file, settings))
            document.Load(reader);
        XmlNodeList signatures = document.GetElementsByTagName("Signature", SignedXml.XmlDsigNamespaceUrl);
        // SignedXml reads the document again: there, too, without the external subset.
        var signed = new SignedXml(document) { Resolver = null };
        signed.LoadXml((XmlElement)signatures[signatures.Count - 1]);
        return signed.CheckSignature(Key(signed.KeyInfo, source, certificate));
    }

    static AsymmetricAlgorithm Key(KeyInfo keyInfo, string source, string certificate)
    {
        switch (source)
        {
            case "keyvalue":
                foreach (KeyInfoClause clause in keyInfo)
                    if (clause is RSAKeyValue)
                        return ((RSAKeyValue)clause).Key;
                throw new ArgumentException("no RSAKeyValue in KeyInfo");
            case "x509":
                foreach (KeyInfoClause clause in keyInfo)
                    if (clause is KeyInfoX509Data)
                        return new X509Certificate2((X509Certificate)((KeyInfoX509Data)clause).Certificates[0]).PublicKey.Key;
                throw new ArgumentException("no X509Data in KeyInfo");
            case "certificate":
                return new X509Certificate2(certificate).PublicKey.Key;
            default:
                throw new ArgumentException("unknown key source " + source);
        }
    }
}
