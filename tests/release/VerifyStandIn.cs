// windows/verify.ps1's steps, call for call, for Mono's SignedXml: there is
// no PowerShell here to run the script itself. Same output lines and exit
// status (0 holds, 1 does not, 2 cannot be checked).
//   mono verify-stand-in.exe <file>
using System;
using System.Security.Cryptography.X509Certificates;
using System.Security.Cryptography.Xml;
using System.Xml;

static class VerifyStandIn
{
    static int Main(string[] arguments)
    {
        string path = arguments[0];
        SignedXml signed;
        X509Certificate2 certificate = null;
        try
        {
            var settings = new XmlReaderSettings { DtdProcessing = DtdProcessing.Prohibit, XmlResolver = null };
            var document = new XmlDocument { PreserveWhitespace = true, XmlResolver = null };
            using (XmlReader reader = XmlReader.Create(path, settings))
                document.Load(reader);
            XmlNodeList signatures = document.GetElementsByTagName("Signature", "http://www.w3.org/2000/09/xmldsig#");
            if (signatures.Count == 0)
                throw new Exception("the document has no Signature element");
            signed = new SignedXml(document);
            signed.LoadXml((XmlElement)signatures[signatures.Count - 1]);
            foreach (KeyInfoClause clause in signed.KeyInfo)
            {
                var data = clause as KeyInfoX509Data;
                if (data != null && data.Certificates.Count > 0)
                {
                    certificate = new X509Certificate2((X509Certificate)data.Certificates[0]);
                    break;
                }
            }
            if (certificate == null)
                throw new Exception("the signature carries no certificate in X509Data");
        }
        catch (Exception e)
        {
            Console.WriteLine("cannot check " + path + ": " + e.Message);
            return 2;
        }

        var references = signed.SignedInfo.References;
        bool enveloped = references.Count == 1 && ((Reference)references[0]).Uri == "" &&
            EnvelopedTransforms(((Reference)references[0]).TransformChain) == 1;
        bool holds = enveloped && signed.CheckSignature(certificate, true);

        Console.WriteLine("signer:     " + certificate.Subject);
        Console.WriteLine("issuer:     " + certificate.Issuer);
        Console.WriteLine("thumbprint: " + certificate.Thumbprint);
        if (holds)
        {
            Console.WriteLine("the signature holds: " + path + " is unchanged since it was signed");
            return 0;
        }
        Console.WriteLine(enveloped
            ? "the signature does not hold: " + path + " was changed after signing, or not signed with this certificate"
            : "the signature does not hold: it does not cover the whole document");
        return 1;
    }

    static int EnvelopedTransforms(TransformChain chain)
    {
        int count = 0;
        for (int i = 0; i < chain.Count; i++)
            if (chain[i] is XmlDsigEnvelopedSignatureTransform)
                count++;
        return count;
    }
}
